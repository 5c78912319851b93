# The release manifest reader, and SemVer parsing with its precedence and the release order.
set(release_update_folders
  framework/semver framework/url framework/json framework/posix/on_demand framework/http
  framework/digest config/endpoints config/version native/release-update)
fuzz_target(manifest_fuzz SOURCES manifest_fuzz_target.cpp LIBS tolvan_release_update
  FOLDERS ${release_update_folders} SEEDS corpus/manifest)
fuzz_target(semver_fuzz SOURCES semver_fuzz_target.cpp LIBS tolvan_release_update
  FOLDERS ${release_update_folders} SEEDS corpus/semver)
# The check's reading of the release host's answer: head, status, bounded body, manifest.
fuzz_target(release_response_fuzz SOURCES release_response_fuzz_target.cpp
  LIBS tolvan_release_update fw_http FOLDERS ${release_update_folders}
  SEEDS corpus/release_response)
