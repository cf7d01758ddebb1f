#pragma once
// The savable store's background saver: a loop on its own worker thread that looks at the store's
// change counter every interval (100 ms) and rewrites the whole save file whenever the counter has
// moved past the value that the last successful write covered. A failed write is retried on every
// pass until one succeeds; the store in memory is never touched by the worker.
#include "framework/savable/DataSource.h"
#include "framework/savable/FileInterface.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Template::Scripts::Savable {

struct SavableContext {
  std::string SourceFilePath;  // the full path of the save file
};

// What the saver needs of the store. Both are called from the worker thread.
class ISavableContainer {
 public:
  virtual ~ISavableContainer() = default;
  virtual std::uint64_t SavedTimes() const = 0;
  // A by-value copy of the record, all of it from one moment.
  virtual ::Template::Scripts::Savable::DataSource DataSource() const = 0;
};

inline constexpr std::chrono::milliseconds kAutoSaveInterval{100};

class SavableThread {
 public:
  enum class WaitResult { Written, Failed, Stopped, TimedOut };

  // `container` is not owned and must outlive the running loop (Dispose or the destructor ends it).
  SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file, ISavableContainer& container,
                std::chrono::milliseconds interval = kAutoSaveInterval);
  virtual ~SavableThread();
  SavableThread(const SavableThread&) = delete;
  SavableThread& operator=(const SavableThread&) = delete;

  // Starts the save loop on a new worker thread; warns "Thread is already started" when it runs.
  void StartAutoSave();
  // The save loop (runs on the worker). The argument is unused.
  void AutoSave(void* state);
  // Removes what killed writers left beside the file, then fills the record from the file.
  void ReadFile(::Template::Scripts::Savable::DataSource& dataSource);
  // Writes the file from one copy of the container's record. Throws when the write fails.
  void WriteFile();
  // Stops the loop: its sleep is cut short, a write in progress is finished, and Dispose returns once
  // the worker has ended. No final write is made. Safe to call more than once.
  virtual void Dispose();

  bool IsAutoSaving() const { return _isAutoSave.load(); }

  // Wakes the loop for a pass now and waits until a pass that began after this call has ended.
  // False when the loop is not running, stops first, or `timeout` passes.
  bool RunPassNow(std::chrono::milliseconds timeout);

  // Waits until a write covering change count `savedTimes` has completed (Written), a write attempt
  // has failed after this call began (Failed; `error`, when given, receives its message), the loop
  // has stopped (Stopped), or `timeout` has passed (TimedOut).
  WaitResult WaitForWrite(std::uint64_t savedTimes, std::chrono::milliseconds timeout, std::string* error = nullptr);

  std::uint64_t SuccessfulWrites() const;
  std::uint64_t FailedWrites() const;

 private:
  std::shared_ptr<IFileInterface> _file;
  SavableContext _context;
  ISavableContainer* _container;
  std::uint64_t _currentSaveTime = 0;  // the worker's alone
  std::atomic<bool> _isAutoSave{false};
  const std::chrono::milliseconds _interval;

  std::mutex _controlMutex;  // orders StartAutoSave and Dispose
  std::thread _worker;

  // The loop's sleep, pass requests, and what waiters observe.
  mutable std::mutex _loopMutex;
  std::condition_variable _loopCv;
  bool _passRequested = false;
  std::uint64_t _passesStarted = 0;
  std::uint64_t _passesEnded = 0;
  std::uint64_t _writtenTimes = 0;  // SavedTimes covered by the last successful write
  std::uint64_t _writes = 0;
  std::uint64_t _failures = 0;
  std::string _lastError;
};

}  // namespace Template::Scripts::Savable
