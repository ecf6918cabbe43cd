/*
 * Builds a large registry of tables in a temporary folder and can put its cars table back between
 * measurements. The constructor moves the process into that folder, writes four tables from
 * computed values and keeps the cars file's bytes in memory; restoreCars writes those bytes again.
 * Table paths are relative, so the folder must stay current while the object is in use. Records
 * are packed into strings first, then written behind the header that the store creates. Failed
 * creates, writes and syncs abort the process.
 */
#include "full_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "registry/schema.h"
#include "store/table.h"
#include "text/cp1251.h"

namespace bench {

namespace fs = std::filesystem;

const char* const kBigStationModel = "ГАЗель NEXT";

namespace {

const char* const kModels[] = {"Лада Веста",      "Лада Гранта",   "Kia Rio",        "Hyundai Solaris",
                               "Volkswagen Polo", "Skoda Octavia", "Renault Logan",  "Toyota Camry",
                               "Nissan Qashqai",  "УАЗ Патриот",   "Ford Focus",     "Chevrolet Niva",
                               "Mazda 6",         "BMW 320i",      "Mercedes E 200", "Audi A4",
                               "Лада Нива",       "Datsun on-DO",  "Mitsubishi ASX", "Geely Coolray",
                               "Haval F7",        "Chery Tiggo 4", "Opel Astra",     "Peugeot 408"};
const char* const kSurnames[] = {"Иванов",  "Смирнов",  "Кузнецов", "Попов",   "Васильев", "Петров",
                                 "Соколов", "Михайлов", "Новиков",  "Фёдоров", "Морозов",  "Волков"};
const char* const kNames[] = {"Александр", "Сергей", "Дмитрий", "Андрей", "Алексей", "Максим", "Евгений"};
const char* const kPatronymics[] = {"Иванович", "Петрович", "Сергеевич", "Николаевич", "Владимирович"};
const char* const kStreets[] = {"ул. Ленина", "пр. Мира", "ул. Гагарина", "Садовая ул.", "ул. Победы"};
const char kPlateLetters[] = "АВЕКМНОРСТУХ";  // UTF-8, two bytes a letter

// Wraps around the list, so a growing index cycles through it; i must not be negative.
template <typename T, std::size_t N>
const T& pick(const T (&items)[N], int i) {
  return items[static_cast<std::size_t>(i) % N];
}

// The index wraps at 12 letters and is doubled because it counts letters, not bytes: 13 gives
// offset 2, the second letter.
std::string plateLetter(int i) {
  return std::string(kPlateLetters + 2 * (i % 12), 2);
}

// Two bytes, high byte first: 1000 becomes 03 E8. Only 0 to 65,535 survive the round trip.
void putNumber(std::string& out, int value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// The width is in bytes: "Kia Rio" at 50 is 7 bytes and 43 zeros. A longer value is cut, and one
// of exactly 50 gets no zero after it.
void putText(std::string& out, const std::string& value, std::size_t width) {
  out += value.substr(0, width);
  out.append(width - std::min(value.size(), width), '\0');
}

// A new table through the store, then its records appended as bytes and the
// counter set to the number of records.
void makeTable(const registry::TableSchema& schema, const std::string& records, int count) {
  if (!store::Table(schema.path()).create(schema.fields)) std::abort();
  std::string bytes;
  {
    std::FILE* f = std::fopen(schema.path().c_str(), "rb");
    char header[512];
    bytes.assign(header, std::fread(header, 1, sizeof header, f));
    std::fclose(f);
  }
  // The counter is the two bytes at offset 4, high byte first, as in putNumber; 65,535 cars give
  // FF FF, the most it can hold.
  bytes[4] = static_cast<char>((count >> 8) & 0xFF);
  bytes[5] = static_cast<char>(count & 0xFF);
  writeSynced(schema.path(), bytes + records);
}

}  // namespace

CarValues carValues(int id) {
  CarValues car;
  car.id = id;
  if (id < kBigStationCars) {
    car.station = kBigStation;
    car.model = text::cp1251(kBigStationModel);
  } else {
    // Deals the other cars out in turn to stations 1 to 999: car 10,000 goes to station 1, car
    // 10,999 to station 1 again.
    car.station = 1 + (id - kBigStationCars) % (kStations - 1);
    car.model = text::cp1251(pick(kModels, id * 7));
  }
  car.district = car.station / 10;
  const int serial = id % 1000, series = id / 1000;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", serial);
  // Serial and series alone make the number unique; the third letter only adds variety. Car 12,345
  // has serial 345 and series 12, which gives А345ВТ77.
  car.number = text::cp1251(plateLetter(series) + digits + plateLetter(series / 12) + plateLetter(id) + "77");
  // The divisors 12 and 84 (12 surnames times 7 names) move each part on when the one before has
  // run through, so owners repeat after 420 cars.
  car.owner = text::cp1251(std::string(pick(kSurnames, id)) + " " + pick(kNames, id / 12) + " " +
                           pick(kPatronymics, id / 84));
  return car;
}

void writeRegistry() {
  std::string districts, stations, models, cars;
  for (int d = 0; d < kDistricts; ++d) {
    putNumber(districts, d);
    // Numbered first, so district 0 is the first a sorted list shows.
    putText(districts, text::cp1251("Район №" + std::to_string(d) + ", " + pick(kSurnames, d) + "ский"), 50);
  }
  for (int s = 0; s < kStations; ++s) {
    putNumber(stations, s);
    putText(stations, text::cp1251("Стоянка №" + std::to_string(s) + ", " + pick(kStreets, s)), 50);
    putNumber(stations, s / 10);
  }
  int modelCount = 0;
  for (const char* m : kModels) {
    putNumber(models, modelCount++);
    putText(models, text::cp1251(m), 50);
  }
  // The big station's model is not in kModels, so it is added last, with id 24, and the count
  // passed to makeTable becomes 25.
  putNumber(models, modelCount++);
  putText(models, text::cp1251(kBigStationModel), 50);
  for (int id = 0; id < kCars; ++id) {
    const CarValues car = carValues(id);
    putNumber(cars, id);
    putText(cars, car.model, 50);
    putText(cars, car.number, 50);
    putText(cars, car.owner, 50);
    putNumber(cars, car.station);
    putNumber(cars, car.district);
  }
  makeTable(registry::districtsTable(), districts, kDistricts);
  makeTable(registry::stationsTable(), stations, kStations);
  makeTable(registry::modelsTable(), models, modelCount);
  makeTable(registry::carsTable(), cars, kCars);
}

// The old folder is saved before the move, and the move comes before writeRegistry, which writes
// to relative paths.
FullRegistry::FullRegistry() : previous_(fs::current_path().string()) {
  std::random_device rd;
  dir_ = (fs::temp_directory_path() / ("carbook-bench-" + std::to_string(rd()))).string();
  fs::create_directories(fs::path(dir_) / "datas");
  fs::current_path(dir_);
  writeRegistry();
  std::FILE* f = std::fopen(carsPath().c_str(), "rb");
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) cars_.append(buffer, n);
  std::fclose(f);
}

// Leaves the folder before deleting it; the error codes keep a failed cleanup from throwing out of
// the destructor.
FullRegistry::~FullRegistry() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(dir_, ec);
}

std::string FullRegistry::carsPath() const {
  return registry::carsTable().path();
}

void FullRegistry::restoreCars() const {
  std::error_code ec;
  fs::remove(fs::path("datas") / ".cars.bas.journal", ec);
  writeSynced(carsPath(), cars_);
  // Syncing the file does not cover its folder's entries, so the folder is synced too, to make the
  // journal's removal durable.
  const int dir = ::open("datas", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) std::abort();
}

void writeSynced(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
}

}  // namespace bench
