/*
 * Reads the manifest in one streaming pass: the located JSON reader sends events to
 * ManifestHandler, which keeps a stack of frames for the records, the platform map, the artifact
 * list and skipped values it is inside. Each value event first asks `take_slot` where the value
 * goes: a string field, a nested record or container, or nowhere. It then stores the value, opens
 * a frame, or fails with a type message. Closing a record checks its required fields or its
 * length.
 */
#include "native/release-update/manifest_reader.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/json/describe.h"
#include "framework/json/located.h"

namespace tolvan {
namespace {

using Json = nlohmann::json;
using PlatformMap = std::unordered_map<std::string, Platform>;
using ArtifactList = std::vector<Artifact>;

// A record under construction, and where the next JSON value is stored.
using Record = std::variant<Manifest*, Platform*, Artifact*>;
using Target =
    std::variant<std::string*, Manifest*, Platform*, Artifact*, PlatformMap*, ArtifactList*>;

// The fields of a record in order; the first `required` of them must be given.
struct RecordShape {
  std::string_view name;
  std::span<const std::string_view> fields;
  // Fields from index `required` on may be left out.
  std::size_t required;
};

constexpr std::string_view kManifestFields[] = {"appId", "channel", "version", "platforms"};
constexpr std::string_view kPlatformFields[] = {"primaryArtifact", "artifacts"};
constexpr std::string_view kArtifactFields[] = {"versionedUrl", "architecture", "sha256", "format"};
// Every Manifest field is required; a Platform needs only `primaryArtifact`, and an Artifact needs
// all but `format`.
constexpr RecordShape kManifestShape{"Manifest", kManifestFields, 4};
constexpr RecordShape kPlatformShape{"Platform", kPlatformFields, 1};
constexpr RecordShape kArtifactShape{"Artifact", kArtifactFields, 3};

const RecordShape& shape_of(Manifest*) {
  return kManifestShape;
}
const RecordShape& shape_of(Platform*) {
  return kPlatformShape;
}
const RecordShape& shape_of(Artifact*) {
  return kArtifactShape;
}

// The order of these targets must match the field-name arrays, since the field at index i of a
// shape is stored through target i.
std::array<Target, 4> field_targets(Manifest* m) {
  return {&m->appId, &m->channel, &m->version, &m->platforms};
}
std::array<Target, 2> field_targets(Platform* p) {
  return {&p->primaryArtifact, &p->artifacts};
}
std::array<Target, 4> field_targets(Artifact* a) {
  return {&a->versionedUrl, &a->architecture, &a->sha256, &a->format};
}

const RecordShape& record_shape(const Record& record) {
  return std::visit([](auto* r) -> const RecordShape& { return shape_of(r); }, record);
}

// `index` must be below the record's field count; `take_slot` checks this for the array form, and
// `key` only sets known indices.
Target field_target(Record record, std::size_t index) {
  return std::visit([index](auto* r) { return field_targets(r)[index]; }, record);
}

// How a reader message names what a target expects.
struct Expectation {
  std::string operator()(std::string*) const { return "a string"; }
  std::string operator()(PlatformMap*) const { return "a map"; }
  std::string operator()(ArtifactList*) const { return "a sequence"; }
  // Record targets are named with their shape, e.g. "struct Artifact".
  std::string operator()(auto* record) const {
    return "struct " + std::string(shape_of(record).name);
  }
};

std::string expectation(const Target& target) {
  return std::visit(Expectation{}, target);
}

struct RecordFrame {
  Record record;
  bool array_form = false;
  std::size_t next_index = 0;  // array form: position of the next element
  // Field i sets bit i; the largest record has four fields, well within an unsigned.
  unsigned seen = 0;           // object form: one bit per field already given
  // Left empty after an unknown member name, so its value is skipped.
  std::optional<std::size_t> pending =
      std::nullopt;  // object form: field of the current member, none to skip
};
struct MapFrame {
  PlatformMap* map;
  std::string pending_key;
};
struct ListFrame {
  ArtifactList* list;
};
// Inside a value that is not read; counts open containers.
struct SkipFrame {
  // Starts at 1 for the container that opened the skip.
  std::size_t depth = 1;
};
using Frame = std::variant<RecordFrame, MapFrame, ListFrame, SkipFrame>;

struct SkipValue {};
using Slot = std::variant<Target, SkipValue>;

// Builds the Manifest from the reader's events in one pass; the first failure stops the read.
class ManifestHandler final : public fw::json::LocatedHandler {
 public:
  Manifest& manifest() { return manifest_; }

  fw::Result<void> null() override { return scalar(nullptr); }
  fw::Result<void> boolean(bool value) override { return scalar(value); }
  fw::Result<void> number(const Json& value) override { return scalar(value); }

  fw::Result<void> string(std::string& value) override {
    FW_TRY(const Slot slot, take_slot());
    if (std::holds_alternative<SkipValue>(slot)) {
      return fw::success();
    }
    const Target& target = std::get<Target>(slot);
    // Only string fields take a string; a string given where a record, map or list is expected
    // fails.
    if (auto* const* text = std::get_if<std::string*>(&target)) {
      **text = std::move(value);
      return fw::success();
    }
    return fw::fail(fw::json::invalid_type(Json(value), expectation(target)));
  }

  fw::Result<void> start_object() override { return open_container(false); }
  fw::Result<void> start_array() override { return open_container(true); }
  fw::Result<void> end_object() override { return close_container(); }
  fw::Result<void> end_array() override { return close_container(); }

  fw::Result<void> key(std::string& name) override {
    // Keys inside a skipped value or a list frame are ignored here; a map key is kept to name the
    // platform that follows.
    Frame& top = stack_.back();
    if (auto* map = std::get_if<MapFrame>(&top)) {
      map->pending_key = std::move(name);
      return fw::success();
    }
    auto* record = std::get_if<RecordFrame>(&top);
    if (record == nullptr) {
      return fw::success();
    }
    // Cleared first, so a member name matching no field leaves nothing pending and its value is
    // skipped.
    record->pending.reset();
    const auto fields = record_shape(record->record).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i] == name) {
        // The same known field given twice fails, e.g. two "sha256" members in one artifact.
        if ((record->seen & (1u << i)) != 0) {
          return fw::fail("duplicate field `" + name + "`");
        }
        record->seen |= 1u << i;
        record->pending = i;
      }
    }
    return fw::success();
  }

 private:
  // Decides where the value that starts now goes.
  fw::Result<Slot> take_slot() {
    // An empty stack means the root value, which must become the Manifest itself.
    if (stack_.empty()) {
      return Slot{Target{&manifest_}};
    }
    Frame& top = stack_.back();
    if (std::holds_alternative<SkipFrame>(top)) {
      return Slot{SkipValue{}};
    }
    if (auto* record = std::get_if<RecordFrame>(&top)) {
      if (!record->array_form) {
        return record->pending ? Slot{field_target(record->record, *record->pending)}
                               : Slot{SkipValue{}};
      }
      const std::size_t count = record_shape(record->record).fields.size();
      // The array form cannot hold more elements than the record has fields: a five-element
      // Artifact array fails on its fifth element.
      if (record->next_index == count) {
        return fw::fail("trailing characters");
      }
      return Slot{field_target(record->record, record->next_index++)};
    }
    if (auto* map = std::get_if<MapFrame>(&top)) {
      // A repeated platform key starts over: the later platform replaces the earlier one.
      Platform& platform = (*map->map)[map->pending_key];
      platform = Platform{};
      return Slot{Target{&platform}};
    }
    ArtifactList& list = *std::get<ListFrame>(top).list;
    // Each list element first appends a default Artifact, which the element's value then fills.
    list.emplace_back();
    return Slot{Target{&list.back()}};
  }

  fw::Result<void> scalar(const Json& value) {
    FW_TRY(const Slot slot, take_slot());
    if (std::holds_alternative<SkipValue>(slot)) {
      return fw::success();
    }
    // No target takes a null, boolean or number, so such a value fails unless it is skipped.
    return fw::fail(fw::json::invalid_type(value, expectation(std::get<Target>(slot))));
  }

  fw::Result<void> open_container(bool is_array) {
    FW_TRY(const Slot slot, take_slot());
    if (std::holds_alternative<SkipValue>(slot)) {
      // A container inside a skipped value only deepens the existing skip frame, so one frame
      // covers the whole skipped tree.
      if (auto* skip = stack_.empty() ? nullptr : std::get_if<SkipFrame>(&stack_.back())) {
        ++skip->depth;
      } else {
        stack_.emplace_back(SkipFrame{});
      }
      return fw::success();
    }
    const Target& target = std::get<Target>(slot);
    // The platform map accepts only an object, and the artifact list only an array.
    if (auto* const* map = std::get_if<PlatformMap*>(&target); map != nullptr && !is_array) {
      stack_.emplace_back(MapFrame{*map, {}});
      return fw::success();
    }
    if (auto* const* list = std::get_if<ArtifactList*>(&target); list != nullptr && is_array) {
      stack_.emplace_back(ListFrame{*list});
      return fw::success();
    }
    // A record accepts either form, and the frame remembers which one it got.
    if (auto record = as_record(target)) {
      stack_.emplace_back(RecordFrame{*record, is_array});
      return fw::success();
    }
    // An empty array or object stands for the found value in the type message.
    return fw::fail(
        fw::json::invalid_type(is_array ? Json::array() : Json::object(), expectation(target)));
  }

  static std::optional<Record> as_record(const Target& target) {
    if (auto* const* m = std::get_if<Manifest*>(&target)) {
      return Record{*m};
    }
    if (auto* const* p = std::get_if<Platform*>(&target)) {
      return Record{*p};
    }
    if (auto* const* a = std::get_if<Artifact*>(&target)) {
      return Record{*a};
    }
    return std::nullopt;
  }

  fw::Result<void> close_container() {
    Frame& top = stack_.back();
    // A skip frame is popped only when its depth returns to 0, at the close of the container that
    // opened it.
    if (auto* skip = std::get_if<SkipFrame>(&top); skip != nullptr && --skip->depth > 0) {
      return fw::success();
    }
    if (auto* record = std::get_if<RecordFrame>(&top)) {
      const RecordShape& shape = record_shape(record->record);
      // An Artifact array ["u", "x86_64"] fails with "invalid length 2, expected struct Artifact
      // with 4 elements"; three elements pass.
      if (record->array_form && record->next_index < shape.required) {
        return fw::fail("invalid length " + std::to_string(record->next_index) +
                        ", expected struct " + std::string(shape.name) + " with " +
                        std::to_string(shape.fields.size()) + " elements");
      }
      // In object form each required field's bit must be set.
      for (std::size_t i = 0; !record->array_form && i < shape.required; ++i) {
        if ((record->seen & (1u << i)) == 0) {
          return fw::fail("missing field `" + std::string(shape.fields[i]) + "`");
        }
      }
    }
    // Map and list frames close without checks.
    stack_.pop_back();
    return fw::success();
  }

  Manifest manifest_;
  std::vector<Frame> stack_;
};

}  // namespace

fw::Result<Manifest> parse_manifest_bytes(std::string_view body) {
  ManifestHandler handler;
  // A reader failure stops the parse here, and its message carries the location.
  FW_CHECK(fw::json::parse_located(body, handler));
  return std::move(handler.manifest());
}

}  // namespace tolvan
