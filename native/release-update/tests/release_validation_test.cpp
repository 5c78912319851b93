/*
 * Tests validate_release_manifest and select_platform_artifact. Each ValidationCase starts from
 * one valid Windows manifest, applies a single change, and validates it against an installed
 * version and platform on an x86_64 processor. describe flattens the outcome to one line, which is
 * compared with the expected text. The cases fix the order in which the checks run, which
 * architectures count, which download URLs and digests are accepted, and when the installed build
 * is current. The select_platform_artifact tests build Linux manifests to show how a package
 * format picks the artifact that validation then judges.
 */
#include "native/release-update/release_validation.h"

#include <cctype>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "config/endpoints.h"

namespace tolvan {
namespace {

// Built from the same release_host the validator reads, so the URLs made here match the host it
// accepts.
const std::string kHost(release_host);
// Sixty-four lowercase hex characters; the Digest63 and Digest65 cases bracket this length.
const std::string kDigest(64, 'a');

// Builds the installer URL under /native/stable/releases/VERSION/PLATFORM/. Validation accepts
// only a URL whose path names the manifest's version and the platform being checked, as
// OtherVersionPath and OtherPlatformPath show.
std::string download_url(const std::string& version = "0.2.0",
                         const std::string& platform = "windows") {
  return "https://" + kHost + "/native/stable/releases/" + version + "/" + platform +
         "/TolvanSupport-setup.exe";
}

// Stable 0.2.0 with one windows entry: an x64 nsis primary artifact carrying kDigest and an empty
// artifacts list. Against installed 0.1.49 on x86_64 it yields kUpdate.
Manifest valid_manifest() {
  return {"tolvan-support-native-app",
          "stable",
          "0.2.0",
          {{"windows", {{download_url(), "x64", kDigest, "nsis"}, {}}}}};
}

// at throws std::out_of_range when there is no windows entry, so change functions call this only
// on manifests that still have one.
Artifact& primary(Manifest& manifest) {
  return manifest.platforms.at("windows").primaryArtifact;
}

// The outcome as one line of text, so that tables can state it.
std::string describe(const fw::Result<std::optional<AvailableUpdate>>& result) {
  // The validator's message is returned verbatim, so table entries compare against its exact text.
  if (!result) {
    return result.error();
  }
  if (!*result) {
    return "up to date";
  }
  const AvailableUpdate& update = **result;
  // The format goes in brackets so an empty format still shows, as "[]" in NoFormat.
  return "update " + update.version + " " + update.url + " " + update.sha256 + " [" +
         update.format + "]";
}

const std::string kIdentity = "The release service returned an unexpected application or channel.";
const std::string kInstalledInvalid = "The installed version is invalid.";
const std::string kReleaseInvalid = "The release version is invalid.";
const std::string kPreview = "The stable release service returned a preview version.";
const std::string kNoProcessor = "No compatible update is published for this processor yet.";
const std::string kBadUrl = "Invalid release download URL.";
const std::string kUnverified = "The release download could not be verified.";
// The describe text of the unchanged manifest validated against installed 0.1.49 on windows.
const std::string kUpdate = "update 0.2.0 " + download_url() + " " + kDigest + " [nsis]";

// One row of the table: a change applied to valid_manifest and the outcome expected for the given
// installed version and platform.
struct ValidationCase {
  // Also used as the gtest parameter name, so it must stay unique and use only letters, digits and
  // underscores.
  const char* name;
  std::function<void(Manifest&)> change;
  std::string expected;
  // Older than the manifest's 0.2.0, so an untouched manifest offers an update.
  std::string installed = "0.1.49";
  std::string platform = "windows";
};

class ValidatesManifest : public testing::TestWithParam<ValidationCase> {};

// Each case gets a fresh copy of valid_manifest, so no change leaks into another case. The
// processor is always x86_64; against it x64, x86_64 and universal artifacts pass.
TEST_P(ValidatesManifest, GivesTheExpectedOutcome) {
  Manifest manifest = valid_manifest();
  GetParam().change(manifest);
  EXPECT_EQ(describe(validate_release_manifest(std::move(manifest), GetParam().installed,
                                               GetParam().platform, "x86_64")),
            GetParam().expected);
}

// Each factory captures its argument by value, so the returned change outlives the temporary
// string it was built from.
auto set_version(std::string version) {
  return [version](Manifest& m) { m.version = version; };
}
auto set_architecture(std::string architecture) {
  return [architecture](Manifest& m) { primary(m).architecture = architecture; };
}
auto set_url(std::string url) {
  return [url](Manifest& m) { primary(m).versionedUrl = url; };
}
auto set_digest(std::string digest) {
  return [digest](Manifest& m) { primary(m).sha256 = digest; };
}
void unchanged(Manifest&) {}

// Each char is cast to unsigned char before std::toupper, because passing a negative char value is
// undefined.
std::string upper_case(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

// The release path prefix for 0.2.0 on windows, with its trailing slash.
const std::string kReleases = "/native/stable/releases/0.2.0/windows/";

// The final lambda names each instance after its case, so a failure reports, for example,
// Cases/ValidatesManifest.GivesTheExpectedOutcome/LeadingV.
INSTANTIATE_TEST_SUITE_P(Cases, ValidatesManifest,
                         testing::
                             Values(ValidationCase{"Valid", unchanged, kUpdate},
                                    ValidationCase{
                                        "AppIdInOtherCase",
                                        [](Manifest& m) { m.appId = "Tolvan-Support-Native-App"; },
                                        kIdentity},
                                    ValidationCase{"ChannelCapitalised",
                                                   [](Manifest& m) { m.channel = "Stable"; },
                                                   kIdentity},
                                    ValidationCase{"IdentityCheckedFirst",
                                                   [](Manifest& m) {
                                                     // The version, installed version and platforms are
                                                     // all broken as well. Only the identity message can
                                                     // appear if identity is judged before every other
                                                     // check.
                                                     m.channel = "beta";
                                                     m.version = "junk";
                                                     m.platforms.clear();
                                                   },
                                                   kIdentity, "junk"},
                                    ValidationCase{"InstalledVersionInvalid", set_version("junk"),
                                                   kInstalledInvalid, "v0.1.49"},
                                    ValidationCase{"InstalledPreReleaseIsFine", unchanged, kUpdate,
                                                   "0.1.49-rc.1"},
                                    ValidationCase{"LeadingV", set_version("v0.2.0"),
                                                   kReleaseInvalid},
                                    ValidationCase{"TwoComponents", set_version("0.2"),
                                                   kReleaseInvalid},
                                    ValidationCase{"TrailingSpace", set_version("0.2.0 "),
                                                   kReleaseInvalid},
                                    ValidationCase{"LeadingZero", set_version("01.2.0"),
                                                   kReleaseInvalid},
                                    ValidationCase{"PreviewRelease", set_version("0.2.0-beta.1"),
                                                   kPreview},
                                    ValidationCase{
                                        "NoWindowsEntry",
                                        [](Manifest& m) {
                                          // The entry is re-keyed as "Windows". Platform lookup is
                                          // case-sensitive, so no windows entry is found.
                                          m.platforms = {{"Windows", m.platforms.at("windows")}};
                                        },
                                        "No published windows update is available through this "
                                        "release channel yet."},
                                    ValidationCase{"NoLinuxEntry", unchanged,
                                                   "No published linux update is available through "
                                                   "this release channel yet.",
                                                   "0.1.49", "linux"},
                                    ValidationCase{"ArchitectureX86_64", set_architecture("x86_64"),
                                                   kUpdate},
                                    ValidationCase{"ArchitectureUniversal",
                                                   set_architecture("universal"), kUpdate},
                                    ValidationCase{"ArchitectureCapitalX64",
                                                   set_architecture("X64"), kNoProcessor},
                                    ValidationCase{"ArchitectureAmd64", set_architecture("amd64"),
                                                   kNoProcessor},
                                    ValidationCase{"ArchitectureArm64", set_architecture("arm64"),
                                                   kNoProcessor},
                                    ValidationCase{"OnlyPrimaryArtifactCounts",
                                                   [](Manifest& m) {
                                                     // The x64 artifact is copied into artifacts before
                                                     // the primary turns arm64. Only primaryArtifact is
                                                     // judged, so the copy does not rescue the check.
                                                     Platform& p = m.platforms.at("windows");
                                                     p.artifacts = {p.primaryArtifact};
                                                     p.primaryArtifact.architecture = "arm64";
                                                   },
                                                   kNoProcessor},
                                    ValidationCase{"NoUrl", set_url("not a url"), kBadUrl},
                                    ValidationCase{"EmptyUrl", set_url(""), kBadUrl},
                                    ValidationCase{"PlainHttp",
                                                   set_url("http://" + kHost + kReleases + "a.exe"),
                                                   kUnverified},
                                    ValidationCase{
                                        "OtherHost",
                                        set_url("https://example.com" + kReleases + "a.exe"),
                                        kUnverified},
                                    ValidationCase{
                                        "HostSuffixOnly",
                                        set_url("https://" + kHost + ".evil.test" + kReleases),
                                        kUnverified},
                                    ValidationCase{
                                        "Port8443",
                                        set_url("https://" + kHost + ":8443" + kReleases + "a.exe"),
                                        kUnverified},
                                    ValidationCase{
                                        "UserName",
                                        set_url("https://user@" + kHost + kReleases + "a.exe"),
                                        kUnverified},
                                    ValidationCase{
                                        "Password",
                                        set_url("https://:secret@" + kHost + kReleases + "a.exe"),
                                        kUnverified},
                                    ValidationCase{"BareQuestionMark",
                                                   set_url(download_url() + "?"), kUnverified},
                                    ValidationCase{"BareHash", set_url(download_url() + "#"),
                                                   kUnverified},
                                    ValidationCase{"OtherVersionPath",
                                                   set_url(download_url("0.1.50")), kUnverified},
                                    ValidationCase{"OtherPlatformPath",
                                                   set_url(download_url("0.2.0", "linux")),
                                                   kUnverified},
                                    ValidationCase{"PlatformWithoutSlash",
                                                   set_url("https://" + kHost +
                                                           "/native/stable/releases/0.2.0/windows"),
                                                   kUnverified},
                                    ValidationCase{"DotSegmentsEscapeThePrefix",
                                                   set_url("https://" + kHost + kReleases +
                                                           "../../0.1.0/windows/a.exe"),
                                                   kUnverified},
                                    ValidationCase{"ExplicitPort443",
                                                   set_url("https://" + kHost + ":443" + kReleases +
                                                           "setup.exe"),
                                                   "update 0.2.0 https://" + kHost + ":443" +
                                                       kReleases + "setup.exe " + kDigest +
                                                       " [nsis]"},
                                    ValidationCase{"HostInCapitals",
                       set_url("HTTPS://" + upper_case(kHost) + kReleases + "x"),
                       "update 0.2.0 HTTPS://" + upper_case(kHost) + kReleases + "x " + kDigest +
                           " [nsis]"},
        ValidationCase{"BuildMetadataInPath",
                                                   [](Manifest& m) {
                                                     // Build metadata stays in the version and must
                                                     // appear in the URL path too.
                                                     // BuildMetadataMissingFromPath shows that the plain
                                                     // 0.2.0 path is then rejected.
                                                     m.version = "0.2.0+abc";
                                                     primary(m).versionedUrl =
                                                         download_url("0.2.0+abc");
                                                   },
                                                   "update 0.2.0+abc " + download_url("0.2.0+abc") +
                                                       " " + kDigest + " [nsis]"},
                                    ValidationCase{"BuildMetadataMissingFromPath",
                                                   set_version("0.2.0+abc"), kUnverified},
                                    ValidationCase{"Digest63", set_digest(std::string(63, 'a')),
                                                   kUnverified},
                                    ValidationCase{"Digest65", set_digest(std::string(65, 'a')),
                                                   kUnverified},
                                    ValidationCase{"DigestLetterG",
                                                   set_digest(std::string(63, 'a') + "g"),
                                                   kUnverified},
                                    ValidationCase{
                                        "DigestCapitals",
                                        set_digest(std::string(32, 'F') + std::string(32, '9')),
                                        "update 0.2.0 " + download_url() + " " +
                                            std::string(32, 'F') + std::string(32, '9') +
                                            " [nsis]"},
                                    ValidationCase{
                                        "NoFormat", [](Manifest& m) { primary(m).format.clear(); },
                                        "update 0.2.0 " + download_url() + " " + kDigest + " []"},
                                    ValidationCase{"SameVersion",
                                                   [](Manifest& m) {
                                                     // Equal to the installed 0.1.49, with a URL that
                                                     // matches the version, so the answer is "up to
                                                     // date".
                                                     m.version = "0.1.49";
                                                     primary(m).versionedUrl =
                                                         download_url("0.1.49");
                                                   },
                                                   "up to date"},
                                    ValidationCase{"OlderVersion",
                                                   [](Manifest& m) {
                                                     m.version = "0.1.48";
                                                     primary(m).versionedUrl =
                                                         download_url("0.1.48");
                                                   },
                                                   "up to date"},
                                    ValidationCase{"NextPatch",
                                                   [](Manifest& m) {
                                                     // 0.1.50 orders after 0.1.49, so it is offered.
                                                     m.version = "0.1.50";
                                                     primary(m).versionedUrl =
                                                         download_url("0.1.50");
                                                   },
                                                   "update 0.1.50 " + download_url("0.1.50") + " " +
                                                       kDigest + " [nsis]"},
                                    ValidationCase{"SameVersionWithBuildMetadata",
                                                   [](Manifest& m) {
                                                     // release_order puts 0.1.49+1 after 0.1.49, so a
                                                     // build-metadata release of the installed version
                                                     // still counts as newer.
                                                     m.version = "0.1.49+1";
                                                     primary(m).versionedUrl =
                                                         download_url("0.1.49+1");
                                                   },
                                                   "update 0.1.49+1 " + download_url("0.1.49+1") +
                                                       " " + kDigest + " [nsis]"},
                                    ValidationCase{"SameVersionBadUrlIsNotUpToDate",
                                                   [](Manifest& m) {
                                                     // The URL is checked even when nothing newer is
                                                     // published, so a bad URL fails rather than
                                                     // answering "up to date".
                                                     m.version = "0.1.49";
                                                     primary(m).versionedUrl = "::";
                                                   },
                                                   kBadUrl},
                                    ValidationCase{"OlderVersionBadDigestIsNotUpToDate",
                                                   [](Manifest& m) {
                                                     m.version = "0.1.48";
                                                     primary(m).versionedUrl =
                                                         download_url("0.1.48");
                                                     // An older release with a malformed digest likewise
                                                     // fails verification instead of reporting "up to
                                                     // date".
                                                     primary(m).sha256 = "abc";
                                                   },
                                                   kUnverified}),
                         [](const auto& info) { return info.param.name; });

// The format is appended straight to the Linux installer URL, for example
// ".../linux/TolvanSupport-setup.exedeb". Artifacts of different formats therefore differ, and
// each URL stays under the 0.2.0 linux prefix.
Artifact linux_artifact(std::string format, std::string architecture = "x86_64") {
  return {download_url("0.2.0", "linux") + format, std::move(architecture), kDigest, format};
}

// A stable 0.2.0 manifest with only a linux entry, made of the given primary artifact and artifact
// list.
Manifest linux_manifest(Artifact primary_artifact, std::vector<Artifact> artifacts) {
  return {"tolvan-support-native-app",
          "stable",
          "0.2.0",
          {{"linux", {std::move(primary_artifact), std::move(artifacts)}}}};
}

// Both an empty manifest and the windows-only manifest lack a linux key.
TEST(SelectPlatformArtifact, FailsWithoutThePlatform) {
  for (Manifest manifest : {Manifest{}, valid_manifest()}) {
    const auto selected = select_platform_artifact(manifest, "linux", "deb");
    ASSERT_FALSE(selected);
    EXPECT_EQ(selected.error(), "No update is published for this platform.");
  }
}

// The primary is already a deb, so the manifest is left unchanged, even though the primary is
// arm64 and an x86_64 deb is listed.
TEST(SelectPlatformArtifact, KeepsAPrimaryArtifactOfTheWantedFormat) {
  Manifest manifest = linux_manifest(linux_artifact("deb", "arm64"), {linux_artifact("deb")});
  const Manifest before = manifest;
  ASSERT_TRUE(select_platform_artifact(manifest, "linux", "deb"));
  EXPECT_EQ(manifest, before);
}

// Neither the primary nor the list offers deb.
TEST(SelectPlatformArtifact, FailsWhenNoArtifactHasTheFormat) {
  Manifest manifest = linux_manifest(linux_artifact("rpm"), {linux_artifact("rpm")});
  const auto selected = select_platform_artifact(manifest, "linux", "deb");
  ASSERT_FALSE(selected);
  EXPECT_EQ(selected.error(), "No update is published for this package format yet.");
}

// The arm64 deb is listed before the x86_64 deb and becomes primary. Selection ignores the
// processor, so validation on x86_64 then reports kNoProcessor.
TEST(SelectPlatformArtifact, TakesTheFirstListedArtifactOfTheFormatWhateverItsProcessor) {
  Manifest manifest = linux_manifest(
      linux_artifact("rpm"),
      {linux_artifact("rpm"), linux_artifact("deb", "arm64"), linux_artifact("deb")});
  ASSERT_TRUE(select_platform_artifact(manifest, "linux", "deb"));
  EXPECT_EQ(manifest.platforms.at("linux").primaryArtifact, linux_artifact("deb", "arm64"));
  EXPECT_EQ(describe(validate_release_manifest(std::move(manifest), "0.1.49", "linux", "x86_64")),
            kNoProcessor);
}

// The deb from the list replaces the rpm primary, and validation offers that deb's URL and format.
TEST(SelectPlatformArtifact, SelectedArtifactIsWhatTheUpdateOffers) {
  Manifest manifest = linux_manifest(linux_artifact("rpm"), {linux_artifact("deb")});
  ASSERT_TRUE(select_platform_artifact(manifest, "linux", "deb"));
  const Artifact deb = linux_artifact("deb");
  EXPECT_EQ(describe(validate_release_manifest(std::move(manifest), "0.1.49", "linux", "x86_64")),
            "update 0.2.0 " + deb.versionedUrl + " " + kDigest + " [deb]");
}

}  // namespace
}  // namespace tolvan
