# The release check and the installer download against a loopback release service, run through
# the release probe, which the program's build (test endpoints) makes beside the program.
set(release_probe ${e2e_build}/native/release-update/tolvan_release_probe)

e2e_test(release_fetch 120 ${release_probe})
e2e_test(release_fetch_deadline 120 ${release_probe})
e2e_test(release_download 180 ${release_probe})
