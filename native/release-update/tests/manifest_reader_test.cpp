/*
 * Tests parse_manifest_bytes, which reads a release manifest from JSON. The manifest, each
 * platform and each artifact may each be an object with named members in any order, or an array of
 * values in field order. Accepted bodies must equal the expected records. Rejected ones must begin
 * with the reader's message, and that message must name a line.
 */
#include "native/release-update/manifest_reader.h"

#include <string>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The same record as windows_artifact(), written in object form.
constexpr char kArtifactObject[] =
    R"({"versionedUrl":"https://h/a.exe","architecture":"x64","sha256":"ab","format":"nsis"})";

// Field order is versionedUrl, architecture, sha256, format, which is also the order the array
// form uses.
Artifact windows_artifact() {
  return {"https://h/a.exe", "x64", "ab", "nsis"};
}

// Manifest fields are appId, channel, version, platforms.
Manifest manifest_with(std::unordered_map<std::string, Platform> platforms) {
  return {"tolvan-support-native-app", "stable", "0.2.0", std::move(platforms)};
}

Manifest windows_manifest() {
  // A Platform is its primary artifact followed by its list of further artifacts, here empty.
  return manifest_with({{"windows", {windows_artifact(), {}}}});
}

// The platforms text is spliced in unchanged, so callers supply valid or deliberately broken JSON.
std::string object_manifest(const std::string& platforms) {
  return R"({"appId":"tolvan-support-native-app","channel":"stable","version":"0.2.0",)"
         R"("platforms":)" +
         platforms + "}";
}

std::string windows_object_manifest() {
  return object_manifest(std::string(R"({"windows":{"primaryArtifact":)") + kArtifactObject + "}}");
}

// The name becomes the test's suffix through the lambda at the end of each suite, so it must be an
// identifier.
struct ReadCase {
  const char* name;
  std::string body;
  Manifest expected;
};

class ReadsManifest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsManifest, ToTheExpectedRecords) {
  const auto manifest = parse_manifest_bytes(GetParam().body);
  ASSERT_TRUE(manifest.ok()) << manifest.error();
  EXPECT_EQ(*manifest, GetParam().expected);
}

// In array form a one-element platform leaves artifacts empty, and a three-element artifact leaves
// format empty. A repeated platform key keeps only the later entry, artifacts included. Unknown
// members at any level are skipped, whatever their type, nesting or number size; 100000 nested
// brackets must not fail. Escapes are resolved but values are not judged, so an empty appId,
// "Stable" or "v 1" still read here.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadsManifest,
    testing::Values(
        ReadCase{"EmptyPlatforms", object_manifest("{}"), manifest_with({})},
        ReadCase{"ObjectForm", windows_object_manifest(), windows_manifest()},
        ReadCase{"MembersInAnyOrder",
                 R"({"platforms":{"windows":{"primaryArtifact":{"format":"nsis","sha256":"ab",)"
                 R"("architecture":"x64","versionedUrl":"https://h/a.exe"}}},"version":"0.2.0",)"
                 R"("channel":"stable","appId":"tolvan-support-native-app"})",
                 windows_manifest()},
        ReadCase{"ArrayForms",
                 R"(["tolvan-support-native-app","stable","0.2.0",)"
                 R"({"windows":[["https://h/a.exe","x64","ab","nsis"],[]]}])",
                 windows_manifest()},
        ReadCase{"OnePlatformElementAndThreeArtifactElements",
                 R"(["tolvan-support-native-app","stable","0.2.0",)"
                 R"({"linux":[["https://h/a.deb","x86_64","cd"]]}])",
                 manifest_with({{"linux", {{"https://h/a.deb", "x86_64", "cd", ""}, {}}}})},
        ReadCase{"OptionalFieldsLeftOut",
                 object_manifest(R"({"linux":{"primaryArtifact":)"
                                 R"({"versionedUrl":"u","architecture":"a","sha256":"s"}}})"),
                 manifest_with({{"linux", {{"u", "a", "s", ""}, {}}}})},
        ReadCase{"ArtifactsInDocumentOrder",
                 object_manifest(std::string(R"({"linux":{"primaryArtifact":)") + kArtifactObject +
                                 R"(,"artifacts":[["u1","a1","s1","deb"],)"
                                 R"({"versionedUrl":"u2","architecture":"a2","sha256":"s2"}]}})"),
                 manifest_with({{"linux",
                                 {windows_artifact(),
                                  {{"u1", "a1", "s1", "deb"}, {"u2", "a2", "s2", ""}}}}})},
        ReadCase{"UnknownMembersEverywhere",
                 R"({"extra":{"a":[1,{"b":null}],"appId":7},"appId":"tolvan-support-native-app",)"
                 R"("channel":"stable","version":"0.2.0","platforms":{"windows":{"x":[[[]]],)"
                 R"("primaryArtifact":{"versionedUrl":"https://h/a.exe","size":12.5e3,)"
                 R"("architecture":"x64","sha256":"ab","format":"nsis","signed":true}}},)"
                 R"("Version":"9.9.9"})",
                 windows_manifest()},
        ReadCase{"DeeplyNestedSkippedValue",
                 object_manifest("{}").insert(1, R"("deep":)" + std::string(100000, '[') +
                                                     std::string(100000, ']') + ","),
                 manifest_with({})},
        ReadCase{"LaterPlatformKeyReplacesEarlier",
                 object_manifest(R"({"windows":{"primaryArtifact":["old","arm64","00"],)"
                                 R"("artifacts":[["x","y","z"]]},)"
                                 R"("windows":{"primaryArtifact":)" +
                                 std::string(kArtifactObject) + "}}"),
                 windows_manifest()},
        ReadCase{"NumbersOfAnySizeInSkippedMembers",
                 object_manifest("{}").insert(1, R"("x":1e400,"y":[-1E-400,)" +
                                                     std::string(400, '9') + R"(.5e+99999],)"),
                 manifest_with({})},
        ReadCase{"SurroundingWhitespace", " \t\r\n" + windows_object_manifest() + " \r\n\t ",
                 windows_manifest()},
        ReadCase{"EscapesResolvedAndValuesNotJudged",
                 R"(["","St\u0061ble","v 1",{"w\u00e9":[["\/x\n","","g"]]}])",
                 Manifest{"", "Stable", "v 1", {{"w\xC3\xA9", {{"/x\n", "", "g", ""}, {}}}}}}),
    [](const auto& info) { return info.param.name; });

struct FailCase {
  const char* name;
  std::string body;
  // A prefix only, because the reader appends the position after its message.
  std::string error_start;
};

class RejectsManifest : public testing::TestWithParam<FailCase> {};

TEST_P(RejectsManifest, WithTheReadersMessage) {
  const auto manifest = parse_manifest_bytes(GetParam().body);
  ASSERT_FALSE(manifest.ok());
  EXPECT_TRUE(manifest.error().starts_with(GetParam().error_start)) << manifest.error();
  // Every rejection names where it happened.
  EXPECT_NE(manifest.error().find("line"), std::string::npos) << manifest.error();
}

// A std::string, so it can be joined to raw literals with +.
const std::string kGoodArtifact = kArtifactObject;

// A byte-order mark is not allowed. Every JSON type mismatch fails, as do arrays that are too
// short (3 for a manifest, 0 for a platform, 2 for an artifact). Arrays that are too long fail as
// trailing characters. A field that is missing or repeated fails, even when the repeats have equal
// values. The first missing field in declaration order is named: channel, not version. Null for an
// optional field fails. Anything after the value fails, including after a NUL; the explicit
// lengths keep NULs in the strings. Malformed numbers fail even inside skipped members.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsManifest,
    testing::Values(
        FailCase{"Empty", "", "end of input while a value was expected"},
        FailCase{"OnlyWhitespace", " \n\t\r", "end of input while a value was expected"},
        FailCase{"NotJson", "hello", "parse error"},
        FailCase{"ByteOrderMark", "\xEF\xBB\xBF" + windows_object_manifest(), "expected value"},
        FailCase{"ManifestAsString", R"("manifest")",
                 R"(invalid type: string "manifest", expected struct Manifest)"},
        FailCase{"ManifestAsNull", "null", "invalid type: null, expected struct Manifest"},
        FailCase{"PlatformAsNumber", object_manifest(R"({"windows":3})"),
                 "invalid type: integer `3`, expected struct Platform"},
        FailCase{"ArtifactAsBoolean", object_manifest(R"({"windows":{"primaryArtifact":true}})"),
                 "invalid type: boolean `true`, expected struct Artifact"},
        FailCase{"ThreeElementManifest", R"(["tolvan-support-native-app","stable","0.2.0"])",
                 "invalid length 3, expected struct Manifest with 4 elements"},
        FailCase{"EmptyPlatformArray", object_manifest(R"({"windows":[]})"),
                 "invalid length 0, expected struct Platform with 2 elements"},
        FailCase{"TwoElementArtifact", object_manifest(R"({"windows":[["u","a"]]})"),
                 "invalid length 2, expected struct Artifact with 4 elements"},
        FailCase{"FifthArtifactElement", object_manifest(R"({"windows":[["u","a","s","f","x"]]})"),
                 "trailing characters"},
        FailCase{"ThirdPlatformElement", object_manifest(R"({"windows":[["u","a","s"],[],{}]})"),
                 "trailing characters"},
        FailCase{"MissingAppId", R"({"channel":"stable","version":"0.2.0","platforms":{}})",
                 "missing field `appId`"},
        FailCase{"FirstMissingFieldInOrder", R"({"platforms":{},"appId":"a"})",
                 "missing field `channel`"},
        FailCase{"MissingPrimaryArtifact", object_manifest(R"({"windows":{"artifacts":[]}})"),
                 "missing field `primaryArtifact`"},
        FailCase{"MissingSha256",
                 object_manifest(R"({"windows":{"primaryArtifact":)"
                                 R"({"versionedUrl":"u","architecture":"a","format":"f"}}})"),
                 "missing field `sha256`"},
        FailCase{"AppIdTwiceWithEqualValues",
                 R"({"appId":"tolvan-support-native-app","appId":"tolvan-support-native-app",)"
                 R"("channel":"stable","version":"0.2.0","platforms":{}})",
                 "duplicate field `appId`"},
        FailCase{
            "FormatTwice",
            object_manifest(R"({"windows":{"primaryArtifact":{"versionedUrl":"u",)"
                            R"("architecture":"a","sha256":"s","format":"x","format":null}}})"),
            "duplicate field `format`"},
        FailCase{"NullFormat",
                 object_manifest(R"({"windows":{"primaryArtifact":{"versionedUrl":"u",)"
                                 R"("architecture":"a","sha256":"s","format":null}}})"),
                 "invalid type: null, expected a string"},
        FailCase{"NullArtifacts",
                 object_manifest(R"({"windows":{"primaryArtifact":)" + kGoodArtifact +
                                 R"(,"artifacts":null}})"),
                 "invalid type: null, expected a sequence"},
        FailCase{"ArtifactsAsObject",
                 object_manifest(R"({"windows":{"primaryArtifact":)" + kGoodArtifact +
                                 R"(,"artifacts":{}}})"),
                 "invalid type: map, expected a sequence"},
        FailCase{"PlatformsAsArray", object_manifest("[]"),
                 "invalid type: sequence, expected a map"},
        FailCase{"NumericVersion", R"({"appId":"a","channel":"c","version":2,"platforms":{}})",
                 "invalid type: integer `2`, expected a string"},
        FailCase{"ArrayAppId", R"([["a"],"c","v",{}])",
                 "invalid type: sequence, expected a string"},
        FailCase{"SecondJsonValue", object_manifest("{}") + " {}", "trailing characters"},
        FailCase{"TrailingByte", object_manifest("{}") + "x", "trailing characters"},
        FailCase{"NulAfterManifest", windows_object_manifest() + std::string("\0 not JSON {{{", 14),
                 "trailing characters"},
        FailCase{"NulAfterArray", std::string("[\"\",\"\",\"\",{}]\0", 14), "trailing characters"},
        FailCase{"NulAfterWhitespace", object_manifest("{}") + std::string(" \n\0", 3),
                 "trailing characters"},
        FailCase{"NulInsideValue", std::string("[\"\",\"\",\"\",\0{}]", 14), "parse error"},
        FailCase{"HugeNumberAsField",
                 R"({"appId":1e400,"channel":"c","version":"v","platforms":{}})",
                 "invalid type: floating point"},
        FailCase{"MalformedNumbersStillFail", R"({"x":1e+-5,"appId":"a"})", "parse error"},
        FailCase{"LeadingZeroInSkippedMember", R"({"x":01,"appId":"a"})", "parse error"},
        FailCase{"NumberAfterManifest", object_manifest("{}") + " 1e400", "trailing characters"},
        FailCase{"TrailingComma", R"({"appId":"a","channel":"c","version":"v","platforms":{},})",
                 "parse error"},
        FailCase{"MissingColon", R"({"appId" "a"})", "parse error"},
        FailCase{"BadEscape", R"(["\q","c","v",{}])", "parse error"},
        FailCase{"InvalidUtf8", "[\"\xC3\x28\",\"c\",\"v\",{}]", "parse error"},
        FailCase{"UnclosedObject", R"({"appId":"a")", "parse error"}),
    [](const auto& info) { return info.param.name; });

TEST(ManifestReaderLocation, NamesLineAndColumnOfTheFailure) {
  const auto manifest = parse_manifest_bytes("{\n  \"appId\": 1}");
  ASSERT_FALSE(manifest.ok());
  EXPECT_EQ(manifest.error(), "invalid type: integer `1`, expected a string at line 2 column 13");
}

}  // namespace
}  // namespace tolvan
