#include "framework/savable/SavableAPI.h"

#include "engine/core/Log.h"
#include "framework/savable/SavableAPIUtils.h"
#include "framework/savable/SaveFile.h"

#include <stdexcept>
#include <utility>

namespace Template::Scripts::Savable {

SavableAPI::SavableAPI(SavableContext context, std::shared_ptr<IFileInterface> file,
                       std::chrono::milliseconds autoSaveInterval) {
  if (!file) throw std::invalid_argument("SavableAPI needs a file interface");
  _savedTimes.store(0);
  _savable = std::make_unique<SavableThread>(std::move(context), std::move(file), *this, autoSaveInterval);
  {
    std::lock_guard lock(_mutex);
    _data = {};
    _savable->ReadFile(_data);
    // Every array present, also for a record that a custom file interface left half-filled.
    ForEachSavableType([&]<typename T>() {
      using F = SavableField<T>;
      if (!(_data.*F::Ids)) _data.*F::Ids = std::make_shared<std::vector<std::uint16_t>>();
      if (!(_data.*F::Values)) _data.*F::Values = std::make_shared<std::vector<T>>();
    });
  }
  _savable->StartAutoSave();
}

SavableAPI::~SavableAPI() {
  if (_savable) _savable->Dispose();
}

void SavableAPI::Dispose() { _savable->Dispose(); }

std::uint64_t SavableAPI::SavedTimes() const { return _savedTimes.load(); }

DataSource SavableAPI::DataSource() const {
  std::lock_guard lock(_mutex);
  _valuesShared.fill(true);
  return _data;
}

std::shared_ptr<const std::vector<std::uint16_t>> SavableAPI::GetAllIdsOfString() const {
  std::lock_guard lock(_mutex);
  return _data.StringIds;  // id arrays are only ever replaced, never written
}

template <typename T>
void SavableAPI::UnshareValuesForInPlaceChange(std::uint16_t id) {
  using F = SavableField<T>;
  auto& values = _data.*F::Values;
  if (_valuesShared[F::Index] && SavableAPIUtils::Contains(_data.*F::Count, _data.*F::Ids, values, id)) {
    values = std::make_shared<std::vector<T>>(*values);
    _valuesShared[F::Index] = false;
  }
}

template <typename T>
void SavableAPI::NoteArraysReplaced(const void* valuesBefore) {
  using F = SavableField<T>;
  if ((_data.*F::Values).get() != valuesBefore) _valuesShared[F::Index] = false;
}

template <typename T>
void SavableAPI::Save(std::uint16_t id, const T& value) {
  using F = SavableField<T>;
  std::lock_guard lock(_mutex);
  UnshareValuesForInPlaceChange<T>(id);
  const void* before = (_data.*F::Values).get();
  SavableAPIUtils::Update(_data.*F::Count, _data.*F::Ids, _data.*F::Values, id, value);
  NoteArraysReplaced<T>(before);
  _savedTimes.fetch_add(1);
}

template <typename T>
void SavableAPI::Delete(std::uint16_t id) {
  using F = SavableField<T>;
  std::lock_guard lock(_mutex);
  const void* before = (_data.*F::Values).get();
  SavableAPIUtils::Delete(_data.*F::Ids, _data.*F::Values, _data.*F::Count, id);
  NoteArraysReplaced<T>(before);
  _savedTimes.fetch_add(1);
}

template <typename T>
T SavableAPI::Get(std::uint16_t id, const T& defaultValue) {
  using F = SavableField<T>;
  bool full = false;
  T result;
  {
    std::lock_guard lock(_mutex);
    const void* before = (_data.*F::Values).get();
    full = _data.*F::Count >= kMaxEntriesPerType &&
           !SavableAPIUtils::Contains(_data.*F::Count, _data.*F::Ids, _data.*F::Values, id);
    result = SavableAPIUtils::GetValue(_data.*F::Count, _data.*F::Ids, _data.*F::Values, id, defaultValue);
    NoteArraysReplaced<T>(before);
  }
  if (full)
    engine::log::warning("savable store: the {} entries are full ({}); the default of id {} is not stored",
                         F::Name, kMaxEntriesPerType, id);
  return result;
}

void SavableAPI::SaveInt(std::uint16_t id, std::int32_t value) { Save(id, value); }
void SavableAPI::SaveUInt(std::uint16_t id, std::uint32_t value) { Save(id, value); }
void SavableAPI::SaveLong(std::uint16_t id, std::int64_t value) { Save(id, value); }
void SavableAPI::SaveULong(std::uint16_t id, std::uint64_t value) { Save(id, value); }
void SavableAPI::SaveFloat(std::uint16_t id, float value) { Save(id, value); }
void SavableAPI::SaveDouble(std::uint16_t id, double value) { Save(id, value); }
void SavableAPI::SaveString(std::uint16_t id, std::string_view value) { Save(id, SanitizeUtf8(value)); }

void SavableAPI::DeleteInt(std::uint16_t id) { Delete<std::int32_t>(id); }
void SavableAPI::DeleteUInt(std::uint16_t id) { Delete<std::uint32_t>(id); }
void SavableAPI::DeleteLong(std::uint16_t id) { Delete<std::int64_t>(id); }
void SavableAPI::DeleteULong(std::uint16_t id) { Delete<std::uint64_t>(id); }
void SavableAPI::DeleteFloat(std::uint16_t id) { Delete<float>(id); }
void SavableAPI::DeleteDouble(std::uint16_t id) { Delete<double>(id); }
void SavableAPI::DeleteString(std::uint16_t id) { Delete<std::string>(id); }

std::int32_t SavableAPI::GetInt(std::uint16_t id, std::int32_t defaultValue) { return Get(id, defaultValue); }
std::uint32_t SavableAPI::GetUInt(std::uint16_t id, std::uint32_t defaultValue) { return Get(id, defaultValue); }
std::int64_t SavableAPI::GetLong(std::uint16_t id, std::int64_t defaultValue) { return Get(id, defaultValue); }
std::uint64_t SavableAPI::GetULong(std::uint16_t id, std::uint64_t defaultValue) { return Get(id, defaultValue); }
float SavableAPI::GetFloat(std::uint16_t id, float defaultValue) { return Get(id, defaultValue); }
double SavableAPI::GetDouble(std::uint16_t id, double defaultValue) { return Get(id, defaultValue); }
std::string SavableAPI::GetString(std::uint16_t id, std::string_view defaultValue) {
  return Get(id, SanitizeUtf8(defaultValue));
}

}  // namespace Template::Scripts::Savable
