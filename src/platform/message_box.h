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

// A box with buttons of its own: UTF-8 labels, first to last.
struct ChoiceRequest {
  std::string caption;
  std::string text;
  std::vector<std::string> labels;
};

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  // Blocks the calling thread until the user answers (the real backend).
  virtual BoxAnswer Show(const BoxRequest& request) = 0;
  // The index of the label pressed; -1 when the box was closed without one.
  virtual int Choose(const ChoiceRequest& request) = 0;
};

// Records every box and answers at once: the queued answer, else the affirmative one; a choice
// box takes its queued index, else counts as closed.
class RecordedMessageBoxes final : public MessageBoxBackend {
 public:
  BoxAnswer Show(const BoxRequest& request) override;
  int Choose(const ChoiceRequest& request) override;
  void QueueAnswer(BoxAnswer answer);
  void QueueChoice(int index);
  std::vector<BoxRequest> Shown();
  std::vector<ChoiceRequest> ShownChoices();

 private:
  std::mutex mutex_;
  std::vector<BoxRequest> shown_;
  std::deque<BoxAnswer> answers_;
  std::vector<ChoiceRequest> shownChoices_;
  std::deque<int> choices_;
};

// The process's backend: the one installed, else a recorded one that writes each box to stderr.
MessageBoxBackend& GetMessageBoxes();
void SetMessageBoxes(MessageBoxBackend* backend);
// Scripted runs without a display: the next box written to stderr takes its negative answer
// (no, cancel) in place of the affirmative one.
void DeclineNextUnattendedBox();

inline BoxAnswer ShowMessageBox(const std::string& caption, const std::string& text,
                                BoxButtons buttons = BoxButtons::kOk,
                                BoxIcon icon = BoxIcon::kNone) {
  return GetMessageBoxes().Show({caption, text, buttons, icon});
}

inline int ShowChoiceBox(const std::string& caption, const std::string& text,
                         const std::vector<std::string>& labels) {
  return GetMessageBoxes().Choose({caption, text, labels});
}

}  // namespace nivar::platform
