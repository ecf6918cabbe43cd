#include "demo.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "open_registry.h"
#include "registry/location.h"
#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"
#include "text/cp1251.h"
#include "verbs.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

constexpr int kStationsPerDistrict = 5;
constexpr int kCars = 2000;

const char* const kDistricts[] = {"Центральный",   "Северный", "Северо-Восточный", "Восточный",
                                  "Юго-Восточный", "Южный",    "Юго-Западный",     "Западный"};

// Five streets a district, each station named after its street.
const char* const kStreets[] = {
    "Тверская",        "Арбат",       "Петровка",   "Неглинная",      "Сретенка",       "Дмитровская",
    "Бескудниковская", "Лихоборская", "Ангарская",  "Коровинская",    "Ярославская",    "Декабристов",
    "Отрадная",        "Снежная",     "Енисейская", "Первомайская",   "Щёлковская",     "Измайловская",
    "Сиреневая",       "Уральская",   "Люблинская", "Волжская",       "Рязанская",      "Марьинская",
    "Ферганская",      "Каширская",   "Варшавская", "Кантемировская", "Загорьевская",   "Бирюлёвская",
    "Профсоюзная",     "Обручева",    "Вавилова",   "Бутлерова",      "Миклухо-Маклая", "Кутузовская",
    "Молодёжная",      "Ельнинская",  "Рублёвская", "Кастанаевская",
};

const char* const kModels[] = {
    "Lada Granta",        "Lada Vesta",        "Lada Niva",       "ГАЗ-3110 Волга", "УАЗ Патриот",
    "Москвич-2141",       "Kia Rio",           "Hyundai Solaris", "Toyota Camry",   "Toyota Corolla",
    "Volkswagen Polo",    "Skoda Octavia",     "Renault Logan",   "Ford Focus",     "Chevrolet Niva",
    "Nissan Almera",      "Mitsubishi Lancer", "Mazda 6",         "Honda Civic",    "BMW X5",
    "Mercedes-Benz E200", "Audi A6",           "Volvo XC90",      "Geely Coolray",  "Haval Jolion",
};

// Surnames in their masculine form; each takes "а" at the end for a woman.
const char* const kSurnames[] = {
    "Иванов",    "Смирнов",   "Кузнецов", "Попов",       "Васильев",   "Петров",    "Соколов",  "Михайлов",
    "Новиков",   "Фёдоров",   "Морозов",  "Волков",      "Алексеев",   "Лебедев",   "Семёнов",  "Егоров",
    "Павлов",    "Козлов",    "Степанов", "Николаев",    "Орлов",      "Андреев",   "Макаров",  "Никитин",
    "Захаров",   "Зайцев",    "Соловьёв", "Борисов",     "Яковлев",    "Григорьев", "Романов",  "Воробьёв",
    "Сергеев",   "Кузьмин",   "Фролов",   "Александров", "Дмитриев",   "Королёв",   "Гусев",    "Киселёв",
    "Ильин",     "Максимов",  "Поляков",  "Сорокин",     "Виноградов", "Ковалёв",   "Белов",    "Медведев",
    "Антонов",   "Тарасов",   "Жуков",    "Баранов",     "Филиппов",   "Комаров",   "Давыдов",  "Беляев",
    "Герасимов", "Богданов",  "Осипов",   "Сидоров",     "Матвеев",    "Титов",     "Марков",   "Миронов",
    "Крылов",    "Куликов",   "Карпов",   "Власов",      "Мельников",  "Денисов",   "Гаврилов", "Тихонов",
    "Казаков",   "Афанасьев", "Данилов",  "Савельев",    "Тимофеев",   "Фомин",     "Чернов",   "Абрамов",
};
const char* const kInitials[] = {"А", "Б", "В", "Г", "Д", "Е", "И", "К", "Л",
                                 "М", "Н", "О", "П", "Р", "С", "Т", "Ю"};

// The Cyrillic letters a Russian plate may carry: those that look Latin.
const char* const kPlateLetters[] = {"А", "В", "Е", "К", "М", "Н", "О", "Р", "С", "Т", "У", "Х"};
const char* const kRegions[] = {"77", "97", "99", "177", "197", "199", "777", "799", "50", "190"};

// A fixed generator of its own (splitmix64), so the sample is the same on
// every platform and with every standard library.
class Random {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_ = 20261222;
};

std::string owner(Random& random) {
  std::string surname = random.pick(kSurnames);
  if (random.below(2) == 1) surname += "а";
  // One draw a statement: the operands of + have no fixed order of
  // evaluation, and the sample must be the same whatever the compiler.
  const std::string patronymic = random.pick(kInitials);
  const std::string name = random.pick(kInitials);
  return surname + " " + name + "." + patronymic + ".";
}

std::string plate(Random& random) {
  std::string digits = std::to_string(1 + random.below(999));
  digits.insert(0, 3 - digits.size(), '0');
  const std::string region = random.pick(kRegions);
  const std::string third = random.pick(kPlateLetters);
  const std::string second = random.pick(kPlateLetters);
  const std::string first = random.pick(kPlateLetters);
  return first + digits + second + third + region;
}

int failed(const std::string& path, const std::string& reason) {
  std::cerr << "carbook-tool: " << path << ": " << reason << "\n";
  return kFailed;
}

// The sample: every district with its five stations, the models, and the
// cars, each at a station of its district. `station` of a car is its
// station's place in `stations`, and of a station its district's place in
// `districts`, until the registry hands out their ids.
struct Sample {
  std::vector<registry::District> districts;
  std::vector<registry::Station> stations;
  std::vector<registry::Model> models;
  std::vector<registry::Car> cars;
};

Sample sample() {
  Random random;
  Sample out;
  for (const char* name : kDistricts) out.districts.push_back(registry::District{-1, text::cp1251(name)});
  for (int d = 0; d < static_cast<int>(std::size(kDistricts)); ++d)
    for (int s = 0; s < kStationsPerDistrict; ++s)
      out.stations.push_back(registry::Station{
          -1, text::cp1251(std::string("ул. ") + kStreets[d * kStationsPerDistrict + s]), d});
  for (const char* name : kModels) out.models.push_back(registry::Model{-1, text::cp1251(name)});
  std::set<std::string> numbers;
  while (static_cast<int>(out.cars.size()) < kCars) {
    std::string number = plate(random);
    if (!numbers.insert(number).second) continue;  // numbers are unique in a registry
    const int station = static_cast<int>(random.below(out.stations.size()));
    out.cars.push_back(registry::Car{-1, text::cp1251(random.pick(kModels)), text::cp1251(number),
                                     text::cp1251(owner(random)), station, station / kStationsPerDistrict});
  }
  return out;
}

// The sample appended table by table, each in one append, its references
// turned into the ids the registry handed out; then committed.
registry::Status write(registry::BulkChange& bulk, Sample& sample) {
  std::vector<int> districtIds, stationIds;
  if (const registry::Status s = bulk.append(sample.districts, &districtIds); !s) return s;
  for (registry::Station& station : sample.stations)
    station.districtId = districtIds[static_cast<std::size_t>(station.districtId)];
  if (const registry::Status s = bulk.append(sample.stations, &stationIds); !s) return s;
  if (const registry::Status s = bulk.append(sample.models); !s) return s;
  for (registry::Car& car : sample.cars) {
    car.districtId = sample.stations[static_cast<std::size_t>(car.stationId)].districtId;
    car.stationId = stationIds[static_cast<std::size_t>(car.stationId)];
  }
  if (const registry::Status s = bulk.append(sample.cars); !s) return s;
  return bulk.commit();
}

bool holdsARecord(const registry::Contents& c) {
  return !c.districts.empty() || !c.stations.empty() || !c.models.empty() || !c.cars.empty();
}

// A folder DIR gets its registry in the new folder DIR/datas, where Carbook
// started in DIR finds it; empty when it cannot be made, with the reason
// told.
std::string newDatas(const std::string& dir) {
  const fs::path datas = fs::path(dir) / "datas";
  const registry::TableSchema* schemas[] = {&registry::districtsTable(), &registry::stationsTable(),
                                            &registry::modelsTable(), &registry::carsTable()};
  std::error_code ec;
  for (const auto* schema : schemas) {
    const std::string path = schema->pathIn(datas.string());
    if (fs::exists(path, ec)) {
      failed(path, "already exists; demo makes a new registry only");
      return {};
    }
  }
  fs::create_directories(datas, ec);
  if (fs::is_directory(datas, ec)) return datas.string();
  failed(datas.string(), "cannot be made");
  return {};
}

}  // namespace

int runDemo(const Args& args) {
  const std::string& given = args.operands[1];
  const std::string location = registry::namesServer(given) ? given : newDatas(given);
  if (location.empty()) return kFailed;
  Sample made = sample();
  const std::unique_ptr<registry::Registry> registry = openRegistry(location);
  if (!registry) return kFailed;
  registry::Result<std::unique_ptr<registry::BulkChange>> bulk = registry->beginBulk();
  if (!bulk) return registryFailure(bulk.status());
  const registry::Result<registry::Contents> there = (*bulk)->read();
  if (!there) return registryFailure(there.status());
  if (holdsARecord(*there))
    return failed(registry->location(), "holds records already; demo makes a new registry only");
  if (const registry::Status written = write(**bulk, made); !written)
    return failed(registry->location(), "cannot be written: " + written.reason());
  std::cout << "A sample registry in " << registry->location() << ": " << made.districts.size()
            << " districts, " << made.stations.size() << " stations, " << made.models.size() << " models, "
            << made.cars.size() << " cars\n";
  return kOk;
}

}  // namespace tool
