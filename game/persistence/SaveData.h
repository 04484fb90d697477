// The keyed save store: every stored value of the game is a string under a key, kept in insertion
// order, and written enciphered to one file by Save().
//
// File: <data dir>/<company>.<product>.savedata.json — UTF-8 with BOM, one line of Base64 and a line
// break; the Base64 is AES-128-CBC (zero padding) of {"keys":[...],"values":[...]}.
// Save() is atomic and keeps the previous good file as "<file>.bak". A file that cannot be decoded is
// kept aside as "<file>.unreadable-<time>", and the store loads the backup or starts empty.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/base/FloatText.h"  // the text SetFloat writes
#include "game/persistence/Crypt.h"
#include "game/platform/AtomicFile.h"

namespace mallowby {

// The file-free codec of the save file. Load and Save go through it; so do the inspector tool and
// the fuzz targets, which is why it takes text and entries instead of paths.
using SaveEntries = std::vector<std::pair<std::string, std::string>>;
enum class SaveDecode { Ok, Empty, Damaged };
// Decodes a save file's whole text (byte-order mark, Base64, cipher, JSON). Empty: the text held
// nothing (no bytes, only a BOM or white space, or deciphered JSON that is empty). Damaged: `reason`
// names the layer that failed. Never throws.
SaveDecode DecodeSaveText(const Crypt& crypt, std::string_view text, SaveEntries& out, std::string& reason);
// The file text for `entries`: BOM, Base64 of the enciphered compact JSON, line break.
std::optional<std::string> EncodeSaveText(const Crypt& crypt, const SaveEntries& entries, std::string& error);
// The plaintext of `entries`: compact {"keys":[...],"values":[...]}, as the file holds it.
std::string SaveDictionaryJson(const SaveEntries& entries);
// The same text written into `out` (replacing its content, reusing its storage: no allocation once
// it has grown to the size of a save).
void AppendSaveDictionaryJson(const SaveEntries& entries, std::string& out);
// An int as the store reads one (decimal, optional sign, white space around); none when the text is
// not one, which GetInt answers with 0.
std::optional<int> ParseStoredInt(std::string_view text);
// Where a damaged save file is kept aside: "<file>.unreadable-<time>", with a counter when a file of
// that second is already kept there.
std::string UnreadableAsidePath(const std::string& file);

class SaveDataBase {
 public:
  // `path`: the directory, with a trailing "/". Loads the file at once.
  SaveDataBase(std::string path, std::string fileName, Crypt crypt);
  // Saves when something changed since the last Save (the file already holds the rest).
  ~SaveDataBase();
  SaveDataBase(const SaveDataBase&) = delete;
  SaveDataBase& operator=(const SaveDataBase&) = delete;

  const std::string& Path() const { return _path; }
  const std::string& FileName() const { return _fileName; }
  std::string FullPath() const { return _path + _fileName; }

  // Every typed get and set, Remove and GetJsonString throw std::invalid_argument("invalid key!!")
  // for an empty key, before anything else.
  void SetInt(std::string_view key, int value);
  // The default when absent; 0 when present but not an integer.
  int GetInt(std::string_view key, int defaultValue) const;
  void SetFloat(std::string_view key, float value);
  // As GetInt, except that number text the game never writes (hex, "inf", "nan") reads as the default,
  // with a warning.
  float GetFloat(std::string_view key, float defaultValue) const;
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string defaultValue) const;
  // Raw stored text; lists are {"target":[...]}, records their JSON object.
  void SetJsonString(std::string_view key, std::string json);
  // The same, copied into the stored value's own storage: no allocation when the text fits in what the
  // key held before (the end-of-run save stores its level list this way).
  void AssignJsonString(std::string_view key, std::string_view json);
  // Room, made now, for a key not stored yet and a value of up to `valueBytes`: the first store of it
  // (a new player's level list at the end of the first run) then allocates nothing. Nothing is stored
  // until then.
  void PrepareKey(std::string_view key, size_t valueBytes);
  std::optional<std::string> GetJsonString(std::string_view key) const;
  void SetStringList(std::string_view key, const std::vector<std::string>& list);
  // The stored list, or `defaultValue` when absent or unreadable.
  std::vector<std::string> GetStringList(std::string_view key, std::vector<std::string> defaultValue) const;

  bool ContainsKey(std::string_view key) const;
  void Remove(std::string_view key);
  std::vector<std::string> Keys() const;
  // Memory only; the file keeps its content until the next Save().
  void Clear();
  // {"keys":[...],"values":[...]}, compact, not enciphered.
  std::string GetDictionaryJsonString() const;

  // A file that cannot be decoded (or holds nothing while a good backup exists) is kept aside and the
  // backup loaded. A file that cannot be read now (permissions, I/O, not a regular file) stays where
  // it is: the backup is loaded for this session and Save() refuses to write over it.
  void Load();
  // False (and one log line) when the file could not be written; the old file and its backup are
  // then intact. Synchronous (the file is on the disk when it returns) and, apart from the cipher's
  // own work, allocation-free once the store's buffers have grown to the size of its file: the text
  // is built in buffers kept from the last save (sized at Load) and the file names are worked out
  // once.
  bool Save();
  bool Dirty() const { return _dirty; }
  // Forgets unsaved changes so that destroying the store writes nothing.
  void MarkClean() { _dirty = false; }

 private:
  void Put(std::string_view key, std::string value);
  void PutText(std::string_view key, std::string_view value);
  const std::string* Find(std::string_view key) const;
  void Adopt(SaveEntries entries);
  // Stores a new key from its prepared room; false when none was prepared for it.
  bool PutPrepared(std::string_view key, std::string_view value);

  // What the main file was when last read or written. Save() keeps the current file as the backup
  // only when it is a good save, and never writes over a file it could not read (a newer save may be
  // in it).
  enum class FileState { Missing, Good, NotASave, Unreadable };

  std::string _path;
  std::string _fileName;
  Crypt _crypt;
  FileState _fileState = FileState::Missing;
  SaveEntries _entries;
  std::unordered_map<std::string, size_t> _index;
  // Keys prepared by PrepareKey: the index's node (holding the key), the entry's key and its value.
  struct PreparedKey {
    std::unordered_map<std::string, size_t>::node_type node;
    std::string key;
    std::string value;
  };
  std::vector<PreparedKey> _prepared;
  mutable std::string _keyScratch;
  const std::string& KeyText(std::string_view key) const;
  // Kept from save to save: the names of the file, its backup and their temporary files; the
  // dictionary's text; the file's text.
  mallowby::AtomicFilePaths _filePaths;
  std::string _jsonBuffer;
  std::string _fileBuffer;
  void ReserveBuffers(size_t fileBytes);
  bool _dirty = false;
};

// Where a game session keeps its save store (an empty directory: in memory only).
struct SaveDataConfig {
  std::string directory;  // the persistent data directory
  std::string company;
  std::string product;
  std::string cipherKey;  // 16 ASCII characters, from the build settings
  std::string cipherIv;
};

// The static facade the game reads and writes through: the save store of the current game session
// (game/persistence/SessionStores.h), which owns it, opens it on first use and saves it at its end.
class SaveData {
 public:
  static SaveDataBase& Savedatabase();

  static void SetInt(std::string_view key, int value) { Savedatabase().SetInt(key, value); }
  static int GetInt(std::string_view key, int defaultValue) { return Savedatabase().GetInt(key, defaultValue); }
  static void SetFloat(std::string_view key, float value) { Savedatabase().SetFloat(key, value); }
  static float GetFloat(std::string_view key, float defaultValue) { return Savedatabase().GetFloat(key, defaultValue); }
  static void SetString(std::string_view key, std::string value) { Savedatabase().SetString(key, std::move(value)); }
  static std::string GetString(std::string_view key, std::string defaultValue) {
    return Savedatabase().GetString(key, std::move(defaultValue));
  }
  static bool ContainsKey(std::string_view key) { return Savedatabase().ContainsKey(key); }
  static void Remove(std::string_view key) { Savedatabase().Remove(key); }
  static std::vector<std::string> Keys() { return Savedatabase().Keys(); }
  static void Clear() { Savedatabase().Clear(); }
  static std::string GetData() { return Savedatabase().GetDictionaryJsonString(); }
  static void Load() { Savedatabase().Load(); }
  static bool Save() { return Savedatabase().Save(); }
};

}  // namespace mallowby
