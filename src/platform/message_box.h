// Message boxes: a real backend shows them, the recorded one answers from a queue.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace nivar::platform {

enum class BoxButtons { kOk, kOkCancel, kYesNo };
enum class BoxIcon { kNone, kWarning, kError, kInformation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo };

struct BoxRequest {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  BoxButtons buttons;
  BoxIcon icon;
};

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  // Blocks the calling thread until the user answers (the real backend).
  virtual BoxAnswer Show(const BoxRequest& request) = 0;
};

// Records every box and answers at once: the queued answer, else the affirmative one.
class RecordedMessageBoxes final : public MessageBoxBackend {
 public:
  BoxAnswer Show(const BoxRequest& request) override;
  void QueueAnswer(BoxAnswer answer);
  std::vector<BoxRequest> Shown();

 private:
  std::mutex mutex_;
  std::vector<BoxRequest> shown_;
  std::deque<BoxAnswer> answers_;
};

// The process's backend: the one installed, else a recorded one that writes each box to stderr.
MessageBoxBackend& GetMessageBoxes();
void SetMessageBoxes(MessageBoxBackend* backend);

inline BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                BoxButtons buttons = BoxButtons::kOk,
                                BoxIcon icon = BoxIcon::kNone) {
  return GetMessageBoxes().Show({caption, text, buttons, icon});
}

}  // namespace nivar::platform
