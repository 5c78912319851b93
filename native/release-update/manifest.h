#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace tolvan {

// One downloadable file of a release.
struct Artifact {
  std::string versionedUrl;
  std::string architecture;
  std::string sha256;
  std::string format;

  friend bool operator==(const Artifact&, const Artifact&) = default;
};

// The files published for one operating system.
struct Platform {
  Artifact primaryArtifact;
  std::vector<Artifact> artifacts;

  friend bool operator==(const Platform&, const Platform&) = default;
};

// The release manifest as published by the release service. Values are kept exactly as decoded;
// judging them is the validation's job.
struct Manifest {
  std::string appId;
  std::string channel;
  std::string version;
  std::unordered_map<std::string, Platform> platforms;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

}  // namespace tolvan
