/*
 * Two answering backends and the process-wide switch between them. RecordedMessageBoxes logs every
 * request under one mutex and answers from its queues, while the stderr backend prints caption and
 * text and answers at once. GetMessageBoxes reads an atomic pointer that starts at the stderr
 * backend, and SetMessageBoxes swaps it. The installed backend is not owned here and must outlive
 * its use.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace nivar::platform {

BoxAnswer RecordedMessageBoxes::Show(const BoxRequest& request) {
  std::lock_guard lock(mutex_);
  shown_.push_back(request);
  if (!answers_.empty()) {
    BoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  // With nothing queued, an OK-Cancel box also gets kOk, and a yes-no box gets kYes.
  return request.buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
}

int RecordedMessageBoxes::Choose(const ChoiceRequest& request) {
  std::lock_guard lock(mutex_);
  shownChoices_.push_back(request);
  // An empty choice queue counts as the box being closed without a button.
  if (choices_.empty()) return -1;
  const int index = choices_.front();
  choices_.pop_front();
  return index;
}

void RecordedMessageBoxes::QueueChoice(int index) {
  std::lock_guard lock(mutex_);
  choices_.push_back(index);
}

std::vector<ChoiceRequest> RecordedMessageBoxes::ShownChoices() {
  std::lock_guard lock(mutex_);
  return shownChoices_;
}

void RecordedMessageBoxes::QueueAnswer(BoxAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

std::vector<BoxRequest> RecordedMessageBoxes::Shown() {
  std::lock_guard lock(mutex_);
  return shown_;
}

namespace {

// Without a display nobody can answer; the box goes to stderr and takes the default answer.
class StderrMessageBoxes final : public MessageBoxBackend {
 public:
  BoxAnswer Show(const BoxRequest& request) override {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    const bool yesNo = request.buttons == BoxButtons::kYesNo;
    // Whichever box comes next clears the flag, even a plain OK box, which still answers kOk;
    // Choose leaves the flag alone.
    if (declineNext.exchange(false)) {
      if (request.buttons == BoxButtons::kOk) return BoxAnswer::kOk;
      return yesNo ? BoxAnswer::kNo : BoxAnswer::kCancel;
    }
    return yesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
  }
  int Choose(const ChoiceRequest& request) override {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    return -1;
  }

  std::atomic<bool> declineNext{false};
};

StderrMessageBoxes g_stderrBoxes;
std::atomic<MessageBoxBackend*> g_boxes{&g_stderrBoxes};

}  // namespace

MessageBoxBackend& GetMessageBoxes() {
  return *g_boxes.load(std::memory_order_acquire);
}

void SetMessageBoxes(MessageBoxBackend* backend) {
  // Passing null goes back to the stderr backend.
  g_boxes.store(backend ? backend : &g_stderrBoxes, std::memory_order_release);
}

void DeclineNextUnattendedBox() {
  g_stderrBoxes.declineNext.store(true);
}

}  // namespace nivar::platform
