// Placeholder: CanvasScalerByDevice is being written.
#pragma once
