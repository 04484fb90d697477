// mallowby-assets run in-process: the canonical layout, and check / format on a folder of broken examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tools/assets/AssetCheck.h"
#include "tools/assets/AssetFormat.h"
#include "tools/assets/AssetsTool.h"

namespace {

namespace fs = std::filesystem;

// Tests the asset tool through its library calls and through RunAssetsTool with a command line
// given as strings. The layout tests compare the output of FormatJsonText with expected text and
// values. The tool tests run check and format on folders and count matching output lines with
// LinesWith, so that a message given twice fails just as a missing one does. Tests that rewrite
// files use the FormatOnACopy fixture, which leaves the folder of broken examples as it was for
// the other tests.
const std::string kBroken = MB_BROKEN_ASSET_DIR;

std::string ReadText(const fs::path& path) {
  // Binary mode keeps line endings as they are on disk, so the comparisons below are byte for
  // byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Formatted(const std::string& text) {
  std::string out, error;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. After a failure the test goes on with whatever is in `out`.
  EXPECT_TRUE(mb::assets::FormatJsonText(text, out, error)) << error;
  return out;
}

struct ToolRun {
  int code;
  std::string out;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = mb::assets::RunAssetsTool(args, out, err);
  // Both streams are joined, so a test need not know which of them a message went to; the order
  // between the two is lost.
  return {code, out.str() + err.str()};
}

// The output lines that contain every one of `parts`.
size_t LinesWith(const std::string& text, const std::vector<std::string>& parts) {
  std::istringstream in(text);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    bool all = true;
    // The parts may stand in any order but must share one line, which ties a message to its file
    // and path.
    for (const auto& p : parts) all = all && line.find(p) != std::string::npos;
    n += all;
  }
  return n;
}

// A copy of the broken examples that a test may rewrite.
class FormatOnACopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. A folder left behind
    // under the same name is removed first, since the copy would fail on files that already exist.
    dir = fs::temp_directory_path() / ("mallowby-assets-test-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(kBroken, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The shortest text is not always the plain one: "1E+2" becomes 100, while 1e20 keeps its
// exponent. -0.0 keeps its fraction because the parser reads a bare -0 as an integer, which has no
// negative zero.
TEST(AssetLayout, NumbersAreTheShortestTextOfTheSameValue) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0.1", "0.1"},
      {"1e-7", "1e-7"},
      {"12", "12"},
      {"12.0", "12"},
      {"-0.0", "-0.0"},
      {"1e20", "1e20"},
      {"1E+2", "100"},
      {"-2.50", "-2.5"},
      {"0.0367", "0.0367"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"123456789012345678", "123456789012345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The number is wrapped in an array, so it is read back below as element 0.
    const std::string out = Formatted(std::string("[") + c.in + "]");
    EXPECT_EQ(out, std::string("[") + c.out + "]\n");
    // Bit for bit: the sign of zero and the last digit of a double both survive.
    const double before = nlohmann::json::parse(c.in).get<double>();
    const double after = nlohmann::json::parse(out)[0].get<double>();
    // Compares bytes, because == holds 0.0 and -0.0 to be equal.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  }
}

TEST(AssetLayout, KeepsKeyOrderPutsVectorsOnOneLineAndIsIdempotent) {
  const std::string messy =
      R"({"name":"Coin","layer":"Item","transform":{"position":[0,1.0,0],"scale":0.75},)"
      R"("components":[{"type":"MeshRenderer","mesh":"Disc","color":[1,0.5,0,1]},{"type":"Spinner"}],)"
      R"("sceneNames":["Level1","Level2","Level3","Level4","Level5","Level6","Level7","Level8","Level9"],)"
      R"("grid":[[1,2],[3,4]],"children":[],"extra":{},"label":"Crème \"brûlée\""})";
  // The number vectors stay on one line, while the nine level names take a line each. The outer
  // array of "grid" is broken up but its rows are not, empty containers close where they open, 1.0
  // turns into 1, and accented letters are not escaped.
  const std::string expected = R"({
  "name": "Coin",
  "layer": "Item",
  "transform": {
    "position": [0, 1, 0],
    "scale": 0.75
  },
  "components": [
    {
      "type": "MeshRenderer",
      "mesh": "Disc",
      "color": [1, 0.5, 0, 1]
    },
    {
      "type": "Spinner"
    }
  ],
  "sceneNames": [
    "Level1",
    "Level2",
    "Level3",
    "Level4",
    "Level5",
    "Level6",
    "Level7",
    "Level8",
    "Level9"
  ],
  "grid": [
    [1, 2],
    [3, 4]
  ],
  "children": [],
  "extra": {},
  "label": "Crème \"brûlée\""
}
)";
  const std::string once = Formatted(messy);
  EXPECT_EQ(once, expected);
  // The canonical text has to map to itself, or each format run would change the files again.
  EXPECT_EQ(Formatted(once), once);
}

TEST(AssetLayout, EveryAssetFileFormatsToTheSameValuesAndStaysPut) {
  auto files = mb::assets::ListAssetFiles(MB_SOURCE_ASSET_DIR);
  // With an empty list the loop below would pass without having tested a file.
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    const std::string text = ReadText(f.path);
    const std::string once = Formatted(text);
    EXPECT_EQ(Formatted(once), once);
    // ordered_json makes the order of keys part of the comparison. Numbers compare by value, so
    // 1.0 rewritten as 1 still matches.
    EXPECT_EQ(nlohmann::ordered_json::parse(once), nlohmann::ordered_json::parse(text));
  }
}

TEST(AssetLayout, TextThatIsNotJsonNamesTheLine) {
  std::string out, error;
  // The stray bracket is on the third line of this text, after the opening brace and the line of
  // "a".
  EXPECT_FALSE(mb::assets::FormatJsonText("{\n  \"a\": 1,\n  \"b\": ]\n}\n", out, error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST(AssetCheck, EveryBrokenExampleIsNamedWithItsFileAndJsonPath) {
  ToolRun run = RunTool({"check", "--assets", kBroken});
  EXPECT_EQ(run.code, 1);
  // Each path starts with a blank and ends with a colon, as in the tool's output, so a longer or
  // shorter path does not match by accident.
  struct Expected {
    const char* file;
    const char* path;
    const char* message;
  } expected[] = {
      {"scenes/UnknownType.scene.json", " /objects/0/components/1/type:", "unknown component type \"Glowworm\""},
      {"scenes/UnknownField.scene.json", " /objects/0/children/0/components/0/colour:", "unknown field \"colour\""},
      {"scenes/BadReference.scene.json", " /objects/0/components/0/label:", "lacks the referenced component"},
      {"scenes/BadReference.scene.json", " /objects/2/components/0/followTarget:", "no object at \"Counter/Nowhere\""},
      {"scenes/BadReference.scene.json", " /objects/3/components/0/onClick/0/target:", "no object at \"Gone\""},
      {"scenes/MissingPrefab.scene.json", " /objects/1/prefab:", "unknown prefab \"Balloon\""},
      {"prefabs/Loop.prefab.json", " /children/0/prefab:", "\"Loop\" contains this prefab in turn"},
  };
  // The seven rows are the seven problems counted below. They come from five of the six files; the
  // sixth, Messy.prefab.json, is badly laid out, which check does not report.
  for (const auto& e : expected)
    EXPECT_EQ(LinesWith(run.out, {kBroken + "/" + e.file, e.path, e.message}), 1u) << e.file << e.path << "\n"
                                                                                   << run.out;
  // Nothing else: the well-formed prefab instance, and the button target emptied for a second try,
  // give no line of their own.
  EXPECT_EQ(LinesWith(run.out, {"checked 6 files, 7 problems"}), 1u) << run.out;
}

TEST(AssetsTool, AFolderWithoutAssetsFailsRatherThanPassingAsClean) {
  const fs::path empty = fs::temp_directory_path() / ("mallowby-assets-empty-" + std::to_string(getpid()));
  // The folder exists and has a "scenes" folder, so the failure comes from finding no asset files
  // and not from a missing path.
  fs::create_directories(empty / "scenes");
  for (const auto& args : std::vector<std::vector<std::string>>{{"check", "--assets", empty.string()},
                                                                {"format", "--check", "--assets", empty.string()}}) {
    ToolRun run = RunTool(args);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_EQ(LinesWith(run.out, {empty.string(), "no scene or prefab files"}), 1u) << run.out;
  }
  // Reached after failed expectations too, since EXPECT does not leave the test.
  fs::remove_all(empty);
}

TEST_F(FormatOnACopy, FormatCheckListsTheBadlyFormattedFileAndWritesNothing) {
  const fs::path messy = dir / "prefabs" / "Messy.prefab.json";
  // Kept to show at the end that --check only reports: the exit code is 1, yet the text on disk
  // stays the same.
  const std::string before = ReadText(messy);
  ToolRun run = RunTool({"format", "--check", "--assets", dir.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(LinesWith(run.out, {messy.string(), "not in the canonical layout"}), 1u) << run.out;
  EXPECT_EQ(LinesWith(run.out, {"1 file of 6 would change"}), 1u) << run.out;
  EXPECT_EQ(ReadText(messy), before);
}

TEST_F(FormatOnACopy, FormatRewritesOnlyWhatChangesAndASecondRunChangesNothing) {
  const fs::path messy = dir / "prefabs" / "Messy.prefab.json";
  const fs::path loop = dir / "prefabs" / "Loop.prefab.json";
  // The time of the last write shows whether a file was written at all; comparing its text would
  // miss a rewrite with the same content.
  const auto loopTime = fs::last_write_time(loop);
  // Format looks at the layout alone, so it succeeds here although check rejects several of these
  // files.
  ToolRun first = RunTool({"format", "--assets", dir.string()});
  EXPECT_EQ(first.code, 0) << first.out;
  EXPECT_EQ(ReadText(messy),
            "{\n  \"name\": \"Messy\",\n  \"transform\": {\n    \"position\": [0, 1.5, 0]\n  },\n"
            "  \"components\": [\n    {\n      \"type\": \"MeshRenderer\",\n      \"mesh\": \"Box\",\n"
            "      \"color\": \"#FFD466\"\n    }\n  ]\n}\n");
  EXPECT_EQ(fs::last_write_time(loop), loopTime);
  // A --check run returns 0 only when nothing would change, so this covers the whole folder after
  // the first run.
  EXPECT_EQ(RunTool({"format", "--check", "--assets", dir.string()}).code, 0);
  // FILES given: only those, whatever --assets says.
  std::ofstream(messy) << R"({"name":"Messy"})";
  ToolRun named = RunTool({"format", messy.string()});
  EXPECT_EQ(named.code, 0);
  EXPECT_EQ(ReadText(messy), "{\n  \"name\": \"Messy\"\n}\n");
  // The count covers the named file alone, not the six files of the folder.
  EXPECT_EQ(LinesWith(named.out, {"formatted 1 file of 1"}), 1u) << named.out;
}

TEST_F(FormatOnACopy, FormatLeavesAFileThatIsNotJsonAsItIs) {
  const fs::path bad = dir / "scenes" / "Torn.scene.json";
  std::ofstream(bad) << "{\"name\": \"Torn\",\n \"objects\": [\n";
  const std::string before = ReadText(bad);
  ToolRun run = RunTool({"format", "--assets", dir.string()});
  // One unreadable file is enough to make the run over the whole folder return 1.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(LinesWith(run.out, {bad.string(), "not valid JSON", "line 3"}), 1u) << run.out;
  EXPECT_EQ(ReadText(bad), before);
}

}  // namespace
