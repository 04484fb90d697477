// The stored result of one level, the merge of a run into it, and the stored form of the level
// list: {"target":[{"index":0,"isCleared":true,"star":2,"mileage":48.5,"coin":30}, ...]}.
#pragma once

#include <string>
#include <vector>

namespace mallowby {

class LevelData {
 public:
  // Every course holds three stars.
  static constexpr int kMaxStars = 3;

  int index = 0;  // always 0 in records of this game; carried in the stored format
  bool isCleared = false;
  int star = 0;
  float mileage = 0;
  int coin = 0;

  // Merges a run's result by maxima: a cleared level stays cleared; `index` is not merged.
  void Merge(const LevelData& run);
  // Brings a stored record within what runs can produce: star 0..kMaxStars, mileage finite and not
  // negative, coin not negative (`index` is carried as stored: nothing reads it). Returns the changes
  // as "star 7 -> 3, coin -5 -> 0"; empty when the record was within bounds.
  std::string ClampToBounds();

  static std::string ListToJson(const std::vector<LevelData>& list);
  // The same text written into `out` (replacing its content and reusing its storage: the end-of-run
  // save builds it without allocating once the buffer has grown to the size of the list).
  static void WriteListJson(const std::vector<LevelData>& list, std::string& out);
  // False (and `error`) when the text is not a level list; a field of the wrong type reads as its
  // default, so one damaged value does not lose the other records.
  static bool ListFromJson(const std::string& text, std::vector<LevelData>& out, std::string& error);
};

}  // namespace mallowby
