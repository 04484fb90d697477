// One panel of the level-select strip: the level's number, its star slots and a button that picks
// the level. The strip copies it from a template (an open or a locked panel) and fills it in.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace mb {
class Image;
class Label;
}  // namespace mb

namespace mallowby {

class LevelSelectPanel final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<LevelSelectPanel>& t);  // the scene-file fields

  // Slot k (from 0) shows the earned star when k < starCount, else the unearned one.
  void SetStars(int starCount);
  void SetNum(int num);
  // A tap on the panel's button picks level `index` (from 0).
  void SetButton(int index);
  // Makes `index` the current level (stored and loaded), then shows the home screen again, which
  // rebuilds the strip around it.
  void Click(int index);
  void SetImageBig(const std::string& sprite);

 private:
  // Scene-set.
  std::vector<mb::Ref<mb::Image>> _starFrames;
  mb::Ref<mb::Label> _numText;
  std::string _preStarActive = "StarFull";
  std::string _preStarInactive = "StarEmpty";
  mb::Ref<mb::Image> _panelImage;
};

}  // namespace mallowby
