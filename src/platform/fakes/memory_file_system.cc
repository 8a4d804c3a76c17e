#include "platform/fakes/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// The opener ActFor hands out: the file system itself, under its name.
class Forwarding final : public Opener {
 public:
  explicit Forwarding(Opener& opener) : opener_(opener) {}
  std::string_view identity() const override { return opener_.identity(); }
  Refusal OpenInput(const HostPath& name, bool create_if_missing,
                    std::unique_ptr<InputFile>* file) override {
    return opener_.OpenInput(name, create_if_missing, file);
  }
  Refusal OpenReplaced(const HostPath& name, ReplacedUse use,
                       const ContentTest& test,
                       std::unique_ptr<ReplacedFile>* file) override {
    return opener_.OpenReplaced(name, use, test, file);
  }
  FileProbes& probes() override { return opener_.probes(); }

 private:
  Opener& opener_;
};

}  // namespace

class MemoryFileSystem::Input final : public InputFile {
 public:
  Input(MemoryFileSystem& disk, std::string name, const File& file,
        bool was_created)
      : disk_(disk), name_(std::move(name)) {
    facts_.kind = file.is_device ? FileKind::kDevice : FileKind::kDisk;
    facts_.identity = {0, file.inode};
    facts_.length =
        file.is_device ? 0 : static_cast<std::int64_t>(file.bytes.size());
    facts_.was_created = was_created;
    ++disk_.open_count_;
  }
  ~Input() override { Close(); }

  ErrorNumber ReadAt(std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* bytes_read) override {
    *bytes_read = 0;
    if (offset < 0) return ErrorNumber::kBadRequest;
    disk_.reads_.push_back(Read{name_, offset, size});
    if (static_cast<int>(disk_.reads_.size()) == disk_.failing_read_) {
      return disk_.failing_read_error_;
    }
    if (disk_.before_read_) disk_.before_read_(name_, offset);
    const ErrorNumber refusal =
        disk_.ReadFile(name_, offset, buffer, size, bytes_read);
    if (disk_.after_read_) disk_.after_read_(name_, offset, *bytes_read);
    return refusal;
  }

  ErrorNumber LengthAfter(std::chrono::milliseconds pause,
                          std::int64_t* length) override {
    if (disk_.during_pause_) disk_.during_pause_(name_, pause);
    const File& file = disk_.files_[name_];
    *length = file.is_device ? 0 : static_cast<std::int64_t>(file.bytes.size());
    return ErrorNumber::kNone;
  }

  ErrorNumber Close() override {
    if (is_open_) --disk_.open_count_;
    is_open_ = false;
    return ErrorNumber::kNone;
  }

 private:
  MemoryFileSystem& disk_;
  std::string name_;
  bool is_open_ = true;
};

class MemoryFileSystem::Replaced final : public ReplacedFile {
 public:
  Replaced(MemoryFileSystem& disk, std::string name, ReplacedUse use,
           const ContentTest& test)
      : disk_(disk), name_(std::move(name)), use_(use), test_(test) {
    finding_.found = disk_.Resolve(name_);
    finding_.plan = disk_.PlanFor(name_, use_, test_, &finding_.start);
    bytes_at_open_ = disk_.Contents(name_);
    ++disk_.open_count_;
  }
  ~Replaced() override { Close(); }

  Refusal Create() override {
    if (plan().action != ReplacePlan::Action::kMake) return {};
    disk_.Make(name_);
    disk_.changed_names_.insert(name_);
    finding_.found = disk_.Resolve(name_);
    finding_.plan = disk_.PlanFor(name_, use_, test_, &finding_.start);
    return {};
  }

  Refusal Hold(bool* has_changed) override {
    *has_changed = false;
    if (const auto it = disk_.hold_refusals_.find(name_);
        it != disk_.hold_refusals_.end()) {
      return {it->second, {}};
    }
    disk_.held_names_.push_back(name_);
    const HostPath now = disk_.Resolve(name_);
    *has_changed = now.identity != found().identity ||
                   disk_.Contents(name_) != bytes_at_open_;
    finding_.found = now;
    finding_.plan = disk_.PlanFor(name_, use_, test_, &finding_.start);
    return {};
  }

  Refusal Prepare(std::string_view bytes, std::size_t* bytes_written) override {
    *bytes_written = 0;
    if (plan().action == ReplacePlan::Action::kRefuse) {
      return {ErrorNumber::kAccessRefused, std::string(WhyWords(plan().why))};
    }
    bytes_ = bytes;
    const bool is_device = plan().action == ReplacePlan::Action::kDevice;
    if (!is_device && disk_.free_space_ && bytes.size() > *disk_.free_space_) {
      *bytes_written = *disk_.free_space_;
      return {ErrorNumber::kDiskFull, {}};
    }
    *bytes_written = bytes.size();
    is_prepared_ = true;
    return {};
  }

  Refusal Commit(std::size_t* bytes_written) override {
    *bytes_written = 0;
    if (!is_prepared_) return {ErrorNumber::kBadRequest, {}};
    if (disk_.before_write_) disk_.before_write_(name_);
    disk_.writes_.push_back(Written{name_, bytes_});
    std::size_t room = bytes_.size();
    if (disk_.free_space_) room = std::min(room, *disk_.free_space_);
    *bytes_written = room;
    disk_.changed_names_.insert(name_);
    if (plan().action == ReplacePlan::Action::kDevice) {
      disk_.files_[name_].bytes.append(bytes_.substr(0, room));
    } else if (use_ == ReplacedUse::kJsonList) {
      disk_.files_.erase(name_);
      disk_.SetFile(name_, bytes_);
    } else {
      disk_.Make(name_).bytes = bytes_;
    }
    if (disk_.free_space_) *disk_.free_space_ -= room;
    return {room < bytes_.size() ? ErrorNumber::kDiskFull : ErrorNumber::kNone,
            {}};
  }

  ErrorNumber Close() override {
    if (is_open_) --disk_.open_count_;
    is_open_ = false;
    return ErrorNumber::kNone;
  }

 private:
  MemoryFileSystem& disk_;
  std::string name_;
  ReplacedUse use_;
  ContentTest test_;
  std::string bytes_at_open_;
  std::string bytes_;
  bool is_prepared_ = false;
  bool is_open_ = true;
};

MemoryFileSystem::File& MemoryFileSystem::Make(std::string_view name) {
  auto it = files_.find(name);
  if (it == files_.end()) {
    it = files_.emplace(std::string(name), File{}).first;
    it->second.inode = next_inode_++;
  }
  return it->second;
}

void MemoryFileSystem::LinkAs(std::string_view name,
                              std::string_view existing) {
  const File file = Make(existing);
  Make(name) = file;
}

void MemoryFileSystem::SetFile(std::string_view name, std::string_view bytes) {
  File& file = Make(name);
  file.bytes = bytes;
  file.is_device = false;
}

void MemoryFileSystem::Append(std::string_view name, std::string_view bytes) {
  Make(name).bytes.append(bytes);
}

void MemoryFileSystem::SetDevice(std::string_view name,
                                 std::string_view bytes) {
  File& file = Make(name);
  file.bytes = bytes;
  file.is_device = true;
}

std::string MemoryFileSystem::Contents(std::string_view name) const {
  auto it = files_.find(name);
  return it == files_.end() ? std::string() : it->second.bytes;
}

bool MemoryFileSystem::Exists(std::string_view name) const {
  return files_.find(name) != files_.end();
}

void MemoryFileSystem::FailOpensOf(std::string_view name,
                                   ErrorNumber error_number) {
  refusals_[std::string(name)] = error_number;
}

void MemoryFileSystem::FailHoldsOf(std::string_view name,
                                   ErrorNumber error_number) {
  hold_refusals_[std::string(name)] = error_number;
}

void MemoryFileSystem::HoldByAnother(std::string_view name) {
  held_by_another_.insert(std::string(name));
}

void MemoryFileSystem::RefuseAsChosenByOthers(std::string_view name,
                                              std::string_view words) {
  FailOpensOf(name, ErrorNumber::kAccessRefused);
  refusal_words_[std::string(name)] = words;
}

void MemoryFileSystem::SetOwner(std::string_view name, std::string_view owner) {
  owners_[std::string(name)] = owner;
}

void MemoryFileSystem::SetFreeSpace(std::size_t bytes) { free_space_ = bytes; }

void MemoryFileSystem::FailRead(int read_number, ErrorNumber error_number) {
  failing_read_ = read_number;
  failing_read_error_ = error_number;
}

void MemoryFileSystem::SetBeforeRead(BeforeRead before_read) {
  before_read_ = std::move(before_read);
}

void MemoryFileSystem::SetAfterRead(AfterRead after_read) {
  after_read_ = std::move(after_read);
}

void MemoryFileSystem::SetBeforeWrite(BeforeWrite before_write) {
  before_write_ = std::move(before_write);
}

platform::Refusal MemoryFileSystem::RefusalOf(std::string_view name) const {
  platform::Refusal refusal;
  if (const auto it = refusals_.find(name); it != refusals_.end()) {
    refusal.number = it->second;
  }
  if (const auto said = refusal_words_.find(name);
      said != refusal_words_.end()) {
    refusal.words = said->second;
  }
  return refusal;
}

HostPath MemoryFileSystem::Resolve(std::string_view name) {
  HostPath host;
  host.path = name;
  const auto it = files_.find(name);
  if (it != files_.end()) {
    host.exists = true;
    host.is_disk_file = !it->second.is_device;
    if (host.is_disk_file) {
      host.length = static_cast<std::int64_t>(it->second.bytes.size());
    }
    host.identity = {0, it->second.inode};
  }
  return host;
}

Refusal MemoryFileSystem::ActFor(std::string_view, HostPath* config,
                                 std::unique_ptr<Opener>* opener) {
  owners_taken_.push_back(config->path);
  identity_.clear();
  if (const auto owner = owners_.find(config->path); owner != owners_.end()) {
    identity_ = owner->second + ", the configuration's owner";
  }
  *opener = std::make_unique<Forwarding>(*this);
  return {};
}

Refusal MemoryFileSystem::OpenInput(const HostPath& name,
                                    bool create_if_missing,
                                    std::unique_ptr<InputFile>* file) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  if (platform::Refusal refusal = RefusalOf(name.path); refusal.is_refused()) {
    return refusal;
  }
  const bool is_missing = !Exists(name.path);
  if (is_missing) {
    if (!create_if_missing) return {ErrorNumber::kFileNotFound, {}};
    Make(name.path);
    changed_names_.insert(name.path);
  }
  *file = std::make_unique<Input>(*this, name.path, files_.at(name.path),
                                  is_missing);
  return {};
}

ReplacePlan MemoryFileSystem::PlanFor(std::string_view name, ReplacedUse use,
                                      const ContentTest& test,
                                      std::string* start) const {
  start->clear();
  ReplaceFacts facts;
  facts.refuses_read_only = use == ReplacedUse::kDisplayFile;
  facts.may_lose_owner = use == ReplacedUse::kJsonList;
  const auto it = files_.find(name);
  if (it != files_.end()) {
    const File& file = it->second;
    facts.kind = file.is_device ? ReplaceFacts::Kind::kDevice
                                : ReplaceFacts::Kind::kDiskFile;
    *start = std::string_view(file.bytes).substr(0, test.bytes);
    const auto length = static_cast<std::int64_t>(file.bytes.size());
    facts.content =
        file.bytes.empty() ? ReplaceFacts::Content::kEmpty
        : test.holds_a_list == nullptr || test.holds_a_list(*start, length)
            ? ReplaceFacts::Content::kList
            : ReplaceFacts::Content::kSomethingElse;
  }
  return DecideReplacement(facts);
}

Refusal MemoryFileSystem::OpenReplaced(const HostPath& name, ReplacedUse use,
                                       const ContentTest& test,
                                       std::unique_ptr<ReplacedFile>* file) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  if (platform::Refusal refusal = RefusalOf(name.path); refusal.is_refused()) {
    return refusal;
  }
  *file = std::make_unique<Replaced>(*this, name.path, use, test);
  return {};
}

Refusal MemoryFileSystem::MayCreate(const HostPath& name) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  return RefusalOf(name.path);
}

Refusal MemoryFileSystem::PlanReplacement(const HostPath& name, ReplacedUse use,
                                          const ContentTest& test,
                                          ReplaceFinding* finding) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  if (platform::Refusal refusal = RefusalOf(name.path); refusal.is_refused()) {
    return refusal;
  }
  finding->plan = PlanFor(name.path, use, test, &finding->start);
  finding->found = Resolve(name.path);
  return {};
}

ErrorNumber MemoryFileSystem::IsHeld(const HostPath& name, bool* is_held) {
  *is_held = false;
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  if (const platform::Refusal refusal = RefusalOf(name.path);
      refusal.is_refused()) {
    return refusal.number;
  }
  *is_held = held_by_another_.count(name.path) != 0;
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::ReadFile(const std::string& name,
                                       std::int64_t offset, char* buffer,
                                       std::size_t size,
                                       std::size_t* bytes_read) {
  File& file = files_[name];
  if (file.is_device) {
    *bytes_read = std::min(size, file.bytes.size());
    std::memcpy(buffer, file.bytes.data(), *bytes_read);
    file.bytes.erase(0, *bytes_read);
    return ErrorNumber::kNone;
  }
  const std::size_t start = static_cast<std::size_t>(offset);
  if (start >= file.bytes.size()) return ErrorNumber::kNone;
  *bytes_read = std::min(size, file.bytes.size() - start);
  std::memcpy(buffer, file.bytes.data() + start, *bytes_read);
  return ErrorNumber::kNone;
}

ErrorNumber MemoryFileSystem::ListNames(std::string_view directory,
                                        std::vector<std::string>* names) {
  names->clear();
  if (const platform::Refusal refusal = RefusalOf(directory);
      refusal.is_refused()) {
    return refusal.number;
  }
  for (const auto& [name, file] : files_) {
    const std::string_view path = name;
    if (path.starts_with(directory) &&
        path.find('/', directory.size()) == std::string_view::npos) {
      names->push_back(name.substr(directory.size()));
    }
  }
  return ErrorNumber::kNone;
}

}  // namespace platform
