// Placeholder: CanvasScalerByDevice is being written.
