// The catalogue of the engine's component types: what a scene or prefab file may name in a
// component's "type", folder by folder. Each type's fields are in its Describe.
#include "engine/EngineTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Serialization.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/LoopTween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClickCounter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace mb {

namespace {

void AddEngineTypes(ComponentRegistry& registry) {
  // Audio.
  registry.Add<AudioSource>("AudioSource");

  // Cameras: the rendering camera, the brain on it, and the virtual cameras it blends between.
  registry.Add<Camera>("Camera");
  registry.Add<CameraBrain>("CameraBrain");
  registry.Add<VirtualCamera>("VirtualCamera");

  // Physics.
  registry.Add<BoxCollider>("BoxCollider");

  // Rendering.
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<FaceSprite>("FaceSprite");
  registry.Add<BlobShadow>("BlobShadow");
  registry.Add<ParticleSystem>("ParticleSystem");
  registry.Add<Light>("Light");
  registry.Add<RenderSettings>("RenderSettings");

  // Tweens.
  registry.Add<LoopTween>("LoopTween");

  // UI: canvases and layout.
  registry.Add<Canvas>("Canvas");
  registry.Add<CanvasGroup>("CanvasGroup");
  registry.Add<RectTransform>("RectTransform");
  registry.Add<RectMask>("RectMask");
  // UI: graphics.
  registry.Add<Image>("Image");
  registry.Add<Label>("Label");
  registry.Add<WorldLabel>("WorldLabel");
  // UI: controls.
  registry.Add<Button>("Button");
  registry.Add<Toggle>("Toggle");
  registry.Add<ScrollRect>("ScrollRect");
  registry.Add<ClickCounter>("ClickCounter");
}

}  // namespace

void RegisterEngineTypes() {
  static const bool added = (AddEngineTypes(ComponentRegistry::Instance()), true);
  (void)added;
}

}  // namespace mb
