// Writes a registry at the format's limit into DIR/datas, for the real
// program: 65,535 districts, 65,535 stations, 65,535 models and 65,535 cars,
// or REFERENCES of each reference. District 0 holds every station and
// station 0 every car, so the first district and station of the sorted
// drop-downs fill the station drop-down, the stations' list and the car
// list to the limit. Names begin with different letters, numbered with
// five digits: district 0, station 0 and model 0 come first.
//   carbook_limit_registry DIR [REFERENCES]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "registry/schema.h"
#include "store/table.h"
#include "text/cp1251.h"

namespace {

constexpr int kRows = 65535;

const char* const kWords[] = {"Авиационный", "Берёзовый", "Вокзальный", "Горный",    "Дачный",
                              "Ельцовский",  "Заречный",  "Кировский",  "Ленинский", "Морской",
                              "Новый",       "Озёрный",   "Приморский", "Северный",  "Южный"};
const char* const kOwners[] = {"Иванов Александр", "Смирнова Ольга", "Кузнецов Сергей", "Попова Анна",
                               "Васильев Дмитрий", "Петров Андрей",  "Соколова Мария",  "Новиков Максим"};

std::string numbered(int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", i);
  return digits;
}

// Row 0 first in sorted order; the others after it, in a mix of words.
std::string name(const char* kind, int i) {
  if (i == 0) return std::string("0 ") + kind;
  return std::string(kWords[i % 15]) + " " + kind + " " + numbered(i);
}

void putNumber(std::string& out, int value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void putText(std::string& out, const std::string& utf8, std::size_t width) {
  const std::string value = text::cp1251(utf8).substr(0, width);
  out += value;
  out.append(width - value.size(), '\0');
}

// A table made through the store, then its records appended as bytes with
// the counter set to their number: 65,535 synced appends take minutes.
bool writeTable(const registry::TableSchema& schema, const std::string& records, int count) {
  if (!store::Table(schema.path()).create(schema.fields)) return false;
  std::FILE* f = std::fopen(schema.path().c_str(), "r+b");
  if (f == nullptr) return false;
  char header[6];
  bool ok = std::fread(header, 1, sizeof header, f) == sizeof header;
  header[4] = static_cast<char>((count >> 8) & 0xFF);
  header[5] = static_cast<char>(count & 0xFF);
  ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, f) == sizeof header &&
       std::fseek(f, 0, SEEK_END) == 0 && std::fwrite(records.data(), 1, records.size(), f) == records.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int references = argc == 3 ? std::atoi(argv[2]) : kRows;
  if ((argc != 2 && argc != 3) || references < 1 || references > kRows) {
    std::fprintf(stderr, "usage: carbook_limit_registry DIR [REFERENCES]\n");
    return 2;
  }
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "datas");
  std::filesystem::current_path(argv[1]);
  std::string districts, stations, models, cars;
  for (int i = 0; i < references; ++i) {
    putNumber(districts, i);
    putText(districts, name("район", i), 50);
    putNumber(stations, i);
    putText(stations, name("стоянка", i), 50);
    putNumber(stations, 0);
    putNumber(models, i);
    putText(models, name("модель", i), 50);
  }
  for (int i = 0; i < kRows; ++i) {
    putNumber(cars, i);
    putText(cars, name("модель", i % 100), 50);
    putText(cars, "А" + numbered(i) + "ВС77", 50);
    putText(cars, kOwners[i % 8], 50);
    putNumber(cars, 0);
    putNumber(cars, 0);
  }
  const bool ok = writeTable(registry::districtsTable(), districts, references) &&
                  writeTable(registry::stationsTable(), stations, references) &&
                  writeTable(registry::modelsTable(), models, references) &&
                  writeTable(registry::carsTable(), cars, kRows);
  if (!ok) std::fprintf(stderr, "carbook_limit_registry: the tables could not be written in %s\n", argv[1]);
  return ok ? 0 : 1;
}
