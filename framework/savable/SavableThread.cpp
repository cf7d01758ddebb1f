#include "framework/savable/SavableThread.h"

#include "engine/core/Log.h"
#include "framework/savable/SaveFile.h"

#include <exception>
#include <utility>

namespace Template::Scripts::Savable {

SavableThread::SavableThread(SavableContext context, std::shared_ptr<IFileInterface> file,
                             ISavableContainer& container, std::chrono::milliseconds interval)
    : _file(std::move(file)), _context(std::move(context)), _container(&container), _interval(interval) {}

SavableThread::~SavableThread() { SavableThread::Dispose(); }

void SavableThread::StartAutoSave() {
  std::lock_guard control(_controlMutex);
  if (_isAutoSave.load()) {
    engine::log::warning("Thread is already started");
    return;
  }
  if (_worker.joinable()) _worker.join();  // a loop stopped from inside itself
  {
    std::lock_guard lock(_loopMutex);
    _isAutoSave.store(true);
  }
  try {
    _worker = std::thread([this] { AutoSave(nullptr); });
  } catch (...) {
    _isAutoSave.store(false);
    throw;
  }
}

void SavableThread::AutoSave(void* /*state*/) {
  std::unique_lock lock(_loopMutex);
  while (_isAutoSave.load()) {
    ++_passesStarted;
    _passRequested = false;
    lock.unlock();

    // SavedTimes is read before the record is copied: a change that the copy misses leaves the
    // counter above _currentSaveTime, so a later pass writes again.
    const std::uint64_t t = _container->SavedTimes();
    bool attempted = false, written = false;
    std::string error;
    if (t > _currentSaveTime) {
      attempted = true;
      try {
        WriteFile();
        _currentSaveTime = t;
        written = true;
      } catch (const std::exception& e) {
        _currentSaveTime = 0;  // write again on the next pass
        error = e.what();
      } catch (...) {
        _currentSaveTime = 0;
        error = "unknown error";
      }
    }

    lock.lock();
    if (attempted) {
      if (written) {
        ++_writes;
        _writtenTimes = t;
      } else {
        ++_failures;
        _lastError = std::move(error);
      }
    }
    ++_passesEnded;
    _loopCv.notify_all();
    _loopCv.wait_for(lock, _interval, [this] { return !_isAutoSave.load() || _passRequested; });
  }
  _loopCv.notify_all();
}

void SavableThread::ReadFile(DataSource& dataSource) {
  _file->RemoveStaleTemporaryFiles(_context.SourceFilePath);
  const std::vector<std::uint8_t> bytes = _file->ReadBytes(_context.SourceFilePath);
  ReadSaveFile(bytes, dataSource);
}

void SavableThread::WriteFile() {
  const DataSource copy = _container->DataSource();
  const std::vector<std::uint8_t> bytes = WriteSaveFile(copy);
  _file->WriteBytes(_context.SourceFilePath, bytes);
}

void SavableThread::Dispose() {
  std::lock_guard control(_controlMutex);
  {
    std::lock_guard lock(_loopMutex);
    _isAutoSave.store(false);
  }
  _loopCv.notify_all();
  if (_worker.joinable() && _worker.get_id() != std::this_thread::get_id()) _worker.join();
}

bool SavableThread::RunPassNow(std::chrono::milliseconds timeout) {
  std::unique_lock lock(_loopMutex);
  if (!_isAutoSave.load()) return false;
  const std::uint64_t target = _passesStarted + 1;
  _passRequested = true;
  _loopCv.notify_all();
  _loopCv.wait_for(lock, timeout, [&] { return _passesEnded >= target || !_isAutoSave.load(); });
  return _passesEnded >= target;
}

SavableThread::WaitResult SavableThread::WaitForWrite(std::uint64_t savedTimes, std::chrono::milliseconds timeout,
                                                      std::string* error) {
  std::unique_lock lock(_loopMutex);
  const std::uint64_t failuresBefore = _failures;
  WaitResult result = WaitResult::TimedOut;
  _loopCv.wait_for(lock, timeout, [&] {
    if (_writtenTimes >= savedTimes) result = WaitResult::Written;
    else if (_failures > failuresBefore) result = WaitResult::Failed;
    else if (!_isAutoSave.load()) result = WaitResult::Stopped;
    else return false;
    return true;
  });
  if (result == WaitResult::Failed && error) *error = _lastError;
  return result;
}

std::uint64_t SavableThread::SuccessfulWrites() const {
  std::lock_guard lock(_loopMutex);
  return _writes;
}

std::uint64_t SavableThread::FailedWrites() const {
  std::lock_guard lock(_loopMutex);
  return _failures;
}

}  // namespace Template::Scripts::Savable
