#pragma once
// The framework's typed key/value store: values of seven types under 16-bit ids, one id space per
// type, loaded from the save file once when the store opens, then served from memory on the caller's
// thread and written back by a background loop (SavableThread) within about 100 ms of a change.
//
//   SavableAPI store({"/path/to/save.bin"}, std::make_shared<SystemReadFileInterface>());
//   long stamp = store.GetLong(3, now);   // absent: stores and returns `now`, counts no change
//   store.SaveLong(3, now);               // counts a change: the file is rewritten on the next pass
//
// Consistency with the worker: every Save/Get/Delete and the worker's copy of the record (the
// DataSource getter) exclude each other with one mutex, and the change counter goes up inside the
// same lock, so a written file always shows the store as it was at one moment. Arrays handed out in
// a copy are never written afterwards: a value change of an existing id writes in place only while
// no copy holds the array, otherwise into a fresh array (one copy per type and pass at most). The
// lock is held for memory work only; the file is touched by the worker alone.
//
// A new id beyond 65,535 entries of one type throws SavableCapacityError from Save... and changes
// nothing; Get... of an absent id on a full type returns the default without storing it.
#include "framework/savable/DataSource.h"
#include "framework/savable/FileInterface.h"
#include "framework/savable/SavableThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Template::Scripts::Savable {

class SavableAPI : public ISavableContainer {
 public:
  // Loads the file (a missing, empty or damaged file opens with what could be read) and starts the
  // save loop. Throws only when the file exists but cannot be read (see SystemReadFileInterface).
  SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file,
             std::chrono::milliseconds autoSaveInterval = kAutoSaveInterval);
  // Stops the loop (waiting for a write in progress); makes no final write.
  ~SavableAPI() override;
  SavableAPI(const SavableAPI&) = delete;
  SavableAPI& operator=(const SavableAPI&) = delete;

  void SaveInt(std::uint16_t id, std::int32_t value);
  void SaveUInt(std::uint16_t id, std::uint32_t value);
  void SaveLong(std::uint16_t id, std::int64_t value);
  void SaveULong(std::uint16_t id, std::uint64_t value);
  void SaveFloat(std::uint16_t id, float value);
  void SaveDouble(std::uint16_t id, double value);
  // Invalid UTF-8 is stored as U+FFFD, as the file will hold it.
  void SaveString(std::uint16_t id, std::string_view value);

  // Counts a change also when the id is absent.
  void DeleteInt(std::uint16_t id);
  void DeleteUInt(std::uint16_t id);
  void DeleteLong(std::uint16_t id);
  void DeleteULong(std::uint16_t id);
  void DeleteFloat(std::uint16_t id);
  void DeleteDouble(std::uint16_t id);
  void DeleteString(std::uint16_t id);

  // An absent id gets `defaultValue` stored under it and returned; no change is counted.
  std::int32_t GetInt(std::uint16_t id, std::int32_t defaultValue);
  std::uint32_t GetUInt(std::uint16_t id, std::uint32_t defaultValue);
  std::int64_t GetLong(std::uint16_t id, std::int64_t defaultValue);
  std::uint64_t GetULong(std::uint16_t id, std::uint64_t defaultValue);
  float GetFloat(std::uint16_t id, float defaultValue);
  double GetDouble(std::uint16_t id, double defaultValue);
  std::string GetString(std::uint16_t id, std::string_view defaultValue);

  // The store's current string id array, in entry order. It is never changed afterwards: a later
  // insertion or deletion replaces the store's array.
  std::shared_ptr<const std::vector<std::uint16_t>> GetAllIdsOfString() const;

  // The change counter: + 1 for every Save... and Delete....
  std::uint64_t SavedTimes() const override;
  // A copy of the record (counts and arrays from one moment).
  ::Template::Scripts::Savable::DataSource DataSource() const override;
  // Stops autosave. Later changes stay in memory only.
  virtual void Dispose();

  // The saver, for waiting on writes (tools) and driving passes (tests).
  SavableThread& Thread() { return *_savable; }

 private:
  template <typename T>
  void Save(std::uint16_t id, const T& value);
  template <typename T>
  void Delete(std::uint16_t id);
  template <typename T>
  T Get(std::uint16_t id, const T& defaultValue);
  // Gives type T a private value array before an in-place change if a copy may be reading it.
  template <typename T>
  void UnshareValuesForInPlaceChange(std::uint16_t id);
  template <typename T>
  void NoteArraysReplaced(const void* valuesBefore);

  mutable std::mutex _mutex;  // guards _data and _valuesShared
  std::atomic<std::uint64_t> _savedTimes{0};
  ::Template::Scripts::Savable::DataSource _data;
  // Per type: the value array may be held by a copy handed out by DataSource().
  mutable std::array<bool, kSavableTypeCount> _valuesShared{};
  std::unique_ptr<SavableThread> _savable;  // declared last: destroyed (and joined) first
};

}  // namespace Template::Scripts::Savable
