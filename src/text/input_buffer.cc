#include "text/input_buffer.h"

#include "failure/run_error.h"

namespace text {

void InputBuffer::BeginRead(Position where) {
  // A device hands out each byte once: refilling it now would lose what the
  // buffer still holds.
  if (file_ != nullptr && file_->facts().kind == platform::FileKind::kDisk) {
    Refill(where);
  } else {
    is_dry_ = false;
  }
}

int InputBuffer::Peek(Position where) {
  if (read_position_ == count_ && !is_dry_) Refill(where);
  if (read_position_ == count_) return kNoByte;
  return static_cast<unsigned char>(bytes_[read_position_]);
}

void InputBuffer::Refill(Position where) {
  buffer_offset_ += static_cast<std::int64_t>(read_position_);
  read_position_ = 0;
  count_ = 0;
  if (file_ == nullptr) {
    is_dry_ = true;
    return;
  }
  // A pipe or a device without end, however fast it gives its bytes, is
  // given up on before it fills memory.
  if (file_->facts().kind == platform::FileKind::kDevice &&
      buffer_offset_ > kMostDeviceBytes) {
    FailureDetail detail;
    detail.refusal.Assign(
        "it gave more than 16 MiB and had not ended: a file read by item must "
        "end (a pipe's writer must close it)");
    RunError(ErrorNumber::kDeviceFailed, where, detail);
  }
  std::size_t bytes_read = 0;
  const ErrorNumber refusal =
      file_->ReadAt(buffer_offset_, bytes_, kSize, &bytes_read);
  if (refusal != ErrorNumber::kNone) RunError(refusal, where);
  count_ = bytes_read;
  is_dry_ = bytes_read == 0;
}

}  // namespace text
