// One simulated operator of the load test: for a given time it goes
// through a workday's mix on the registry, as the windows do it and through
// the same interface (registry::open and Registry): chooses a district and a
// station, adds cars there, changes and deletes its cars, searches, and
// edits the reference lists with their cascades. Every answer goes to its
// log (load_log.h), which the check compares with the registry afterwards.
//
// What an operator owns: the districts, stations, models and car numbers
// it named (its prefix "o<N>"). It changes and deletes only those; it adds
// cars at anyone's station, so another operator's cascade may take them,
// and the check allows that only where such a cascade was logged. A record whose write had an unknown outcome is
// left alone from then on, so it has exactly two allowed states.
//
//   carbook_load_operator URI OPERATOR SECONDS LOG SEED

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "load_log.h"
#include "registry/location.h"
#include "registry/registry.h"

namespace {

using registry::Code;
using registry::Outcome;

// Owns the descriptor of one operator's log. Nothing is buffered in the process, so a line has
// been handed to the system once write(2) returns and survives the operator's own death right
// after. O_TRUNC empties a log left at the same path by an earlier run.
class Log {
 public:
  explicit Log(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
  ~Log() { ::close(fd_); }
  bool ok() const { return fd_ >= 0; }
  // The newline is joined to the text first so that a record goes out in one call. A failed or
  // short write ends the process at once with status 3, without running destructors, because a log
  // that lacks an answer is no basis for comparing it with the registry.
  void line(const std::string& text) const {
    const std::string l = text + "\n";
    if (::write(fd_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) std::_Exit(3);
  }

 private:
  int fd_;
};

// A result without a value is named by its status code, one with a value by the outcome it holds.
// The callers branch on these same words, so changing a word here changes what an operator keeps
// in its maps as well as what the log says.
std::string outcomeOf(const registry::Result<Outcome>& result) {
  if (!result) return load::outcomeName(result.status().code());
  switch (*result) {
    case Outcome::kDone:
      return "done";
    case Outcome::kNumberTaken:
      return "taken";
    case Outcome::kStationGone:
      return "gone";
    case Outcome::kDistrictGone:
      return "district-gone";
    case Outcome::kMissingTable:
      return "missing-table";
  }
  // Reached only by a value that none of the cases names.
  return "?";
}
// A bare status has no refusal to tell apart, so this gives only done, nomatch, unknown or failed.
std::string outcomeOf(const registry::Status& status) {
  return load::outcomeName(status.code());
}
// For results that carry a value; a Status takes the plain overload below, which is preferred to a
// template that fits equally well. Newlines become blanks because the log holds one record per
// line.
template <class T>
std::string reasonOf(const T& result) {
  if (result.ok()) return "";
  std::string reason = result.status().reason();
  for (char& c : reason)
    if (c == '\n') c = ' ';
  return " -- " + reason;
}
std::string reasonOf(const registry::Status& status) {
  std::string reason = status.ok() ? "" : " -- " + status.reason();
  for (char& c : reason)
    if (c == '\n') c = ' ';
  return reason;
}

// A rename raises the version and leaves the key: o3d12.0 becomes o3d12.1, and load::keyOf() gives
// o3d12 for both.
std::string versioned(const std::string& key, int version) {
  return key + "." + std::to_string(version);
}

// Four maps hold what the operator believes the registry has under its names. An operation on an
// owned record picks an entry, times the registry call, logs the answer and then updates the maps
// by it; removeCars() differs in taking its entries out before the call.
class Operator {
 public:
  Operator(registry::Registry& registry, int index, const std::string& logPath, unsigned seed)
      : registry_(registry), log_(logPath), rng_(seed), prefix_("o" + std::to_string(index)) {}

  bool ready() const { return log_.ok(); }

  // The deadline is fixed before the first district and station are made, so that setup counts
  // against the time. It is tested only between steps: a step begun just before the end still
  // finishes and is logged. With 0 seconds the setup runs and no step does.
  void run(int seconds) {
    const std::int64_t end = load::nowMicros() + std::int64_t{seconds} * 1000000;
    addDistrict();
    addStation();
    while (load::nowMicros() < end) step();
  }

 private:
  struct OwnDistrict {
    std::string key;
    // The last version the registry confirmed; with the key it gives the current name.
    int version;
  };
  struct OwnStation {
    std::string key;
    int version;
    // The id of the district it lies in, by which deleteDistrict() finds the stations to forget.
    int district;
  };

  // Gives 0 to n - 1. n must be at least 1, since for 0 the upper bound would wrap to the largest
  // size_t; callers test for empty containers first.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  template <class Map>
  typename Map::iterator pickIn(Map& map) {
    // Map iterators move one entry at a time, so this walks to the picked one. The map must not be
    // empty.
    auto it = map.begin();
    std::advance(it, static_cast<long>(pick(map.size())));
    return it;
  }
  // One counter serves every kind and the owners' names too, so a number is not reused even after
  // an add that failed. Operator 3 may make o3d0, then o3s1, then car o3c2 with owner o3w3.
  std::string fresh(char kind) { return prefix_ + kind + std::to_string(serial_++); }

  // Blanks separate the fields, so no single argument may contain one. A car added at station 12
  // of district 4 may read: add-car 100 250 done o3c7 12 4 o3m2.0 o3w8.
  void write(const std::string& kind, std::int64_t t0, std::int64_t t1, const std::string& outcome,
             const std::string& args, const std::string& reason = "") {
    log_.line(kind + " " + std::to_string(t0) + " " + std::to_string(t1) + " " + outcome + " " + args + reason);
  }
  void fault(const std::string& text) { log_.line("fault " + std::to_string(load::nowMicros()) + " " + text); }

  // The bounds are cumulative, so an operation's share is the gap to the bound before it. A roll
  // of 41 fails the test for 40 and passes the one for 44, which gives addCar(true) 4 rolls in
  // 100; 97 to 99 are left for deleteModel(). The tests must stay in ascending order, and a new
  // operation takes its share from the others.
  void step() {
    const std::size_t roll = pick(100);
    if (roll < 20) return choose();
    if (roll < 40) return addCar(false);
    if (roll < 44) return addCar(true);
    if (roll < 56) return changeCar();
    if (roll < 62) return removeCars();
    if (roll < 72) return search();
    if (roll < 75) return addDistrict();
    if (roll < 78) return renameDistrict();
    if (roll < 79) return deleteDistrict();
    if (roll < 84) return addStation();
    if (roll < 87) return renameStation();
    if (roll < 89) return deleteStation();
    if (roll < 93) return addModel();
    if (roll < 97) return renameModel();
    return deleteModel();
  }

  // The district combo's list, one district of it, its stations' list, one
  // station and its cars: what the main window reads when one chooses.
  void choose() {
    // One time span covers three separate reads, and other operators may write between them. A
    // failed read is logged as a fault and leaves the earlier choice standing.
    const std::int64_t t0 = load::nowMicros();
    const auto districts = registry_.allDistricts();
    if (!districts) return fault("allDistricts failed: " + districts.status().reason());
    if (districts->empty()) return;
    const registry::District district = (*districts)[pick(districts->size())];
    const auto stations = registry_.stationsOf(district.id);
    if (!stations) return fault("stationsOf failed: " + stations.status().reason());
    for (const registry::Station& s : *stations)
      if (s.districtId != district.id) fault("stationsOf " + std::to_string(district.id) + " gave a station of another district");
    if (stations->empty()) {
      // Here -1 stands for no station and 0 for its cars; the earlier choice stays in force.
      write("choose", t0, load::nowMicros(), "done", std::to_string(district.id) + " -1 0");
      return;
    }
    const registry::Station station = (*stations)[pick(stations->size())];
    const auto cars = registry_.carsAt(station.id);
    const std::int64_t t1 = load::nowMicros();
    if (!cars) return fault("carsAt failed: " + cars.status().reason());
    for (const registry::Car& c : *cars)
      if (c.stationId != station.id) fault("carsAt " + std::to_string(station.id) + " gave car " + c.number);
    // The two are set together, because addCar() and changeCar() copy them into a car as a pair.
    district_ = district.id;
    station_ = station.id;
    write("choose", t0, t1, "done",
          std::to_string(district.id) + " " + std::to_string(station.id) + " " + std::to_string(cars->size()));
  }

  std::string carArgs(const registry::Car& car) const {
    return car.number + " " + std::to_string(car.stationId) + " " + std::to_string(car.districtId) + " " +
           car.model + " " + car.owner;
  }

  std::string someModel() {
    // A word rather than an empty string, so that the model keeps its field in the log line.
    if (models_.empty()) return "none";
    const auto it = pickIn(models_);
    return versioned(it->first, it->second);
  }

  // At the chosen station; a shared number is one every operator tries.
  void addCar(bool shared) {
    // Without a chosen station the turn is spent on choosing one and no car is added.
    if (station_ < 0) return choose();
    registry::Car car;
    // Shared numbers run from x0 to x39, a range small enough for operators to collide and be
    // answered taken.
    car.number = shared ? "x" + std::to_string(pick(40)) : fresh('c');
    car.model = someModel();
    car.owner = prefix_ + "w" + std::to_string(serial_++);
    car.stationId = station_;
    car.districtId = district_;
    const std::int64_t t0 = load::nowMicros();
    const auto added = registry_.addCar(car);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(added);
    write("add-car", t0, t1, outcome, carArgs(car), reasonOf(added));
    // A shared number is not kept, so this operator never changes or removes that car by number. A
    // car whose add had an unknown outcome is not kept either.
    if (outcome == "done" && !shared) cars_[car.number] = car;
    // The chosen station no longer exists, so the next add has to choose again.
    if (outcome == "gone") station_ = -1;
  }

  // New owner and model; now and then a new number, or a move to the
  // chosen station.
  void changeCar() {
    if (cars_.empty()) return;
    const auto it = pickIn(cars_);
    const registry::Car old = it->second;
    registry::Car car = old;
    car.owner = prefix_ + "w" + std::to_string(serial_++);
    // The model is replaced on every change, so a name in cars_ that has since been renamed or
    // deleted is not sent again.
    car.model = someModel();
    // One change in four takes a new number and, independently, one in three moves the car if a
    // station is chosen. The call still addresses the car by its old number.
    if (pick(4) == 0) car.number = fresh('c');
    if (station_ >= 0 && pick(3) == 0) {
      car.stationId = station_;
      car.districtId = district_;
    }
    const std::int64_t t0 = load::nowMicros();
    const auto changed = registry_.changeCar(old.number, car);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(changed);
    write("change-car", t0, t1, outcome, old.number + " " + carArgs(car), reasonOf(changed));
    if (outcome == "done") {
      // The erase must come before the insert: when the number did not change, both use the same
      // key, and erasing last would drop the changed car.
      cars_.erase(it);
      cars_[car.number] = car;
    } else if (outcome == "nomatch" || outcome == "unknown") {
      // With nomatch the car is no longer there under its number; with unknown either state may
      // hold. Taken and failed leave the entry as it was.
      cars_.erase(it);
    } else if (outcome == "gone") {
      station_ = -1;
    }
  }

  // A selection of two to four of its cars.
  void removeCars() {
    if (cars_.size() < 2) return;
    std::vector<std::string> numbers;
    // Two to four, but the loop also stops when the cars run out: with 3 cars and n = 4 it takes
    // 3.
    const std::size_t n = 2 + pick(3);
    for (std::size_t i = 0; i < n && !cars_.empty(); ++i) {
      const auto it = pickIn(cars_);
      numbers.push_back(it->first);
      // Taken out while picking, so that no number comes twice in one call. The entries are not
      // put back whatever the answer, so cars of a failed removal are simply left alone.
      cars_.erase(it);
    }
    const std::int64_t t0 = load::nowMicros();
    const auto removed = registry_.removeCars(numbers);
    const std::int64_t t1 = load::nowMicros();
    std::string args = std::to_string(numbers.size());
    for (const std::string& number : numbers) args += " " + number;
    write("remove-cars", t0, t1, outcomeOf(removed), args, reasonOf(removed));
  }

  void search() {
    // The text is the beginning of the operator's own numbers: o3c1 can match o3c1 and o3c17. A
    // hit without the text is a fault, while the number of hits is only logged.
    const std::string text = prefix_ + "c" + std::to_string(pick(10));
    const std::int64_t t0 = load::nowMicros();
    const auto found = registry_.carsContaining(registry::field::kNumber, text);
    const std::int64_t t1 = load::nowMicros();
    if (!found) return fault("carsContaining failed: " + found.status().reason());
    for (const registry::Car& c : *found)
      if (c.number.find(text) == std::string::npos) fault("search for " + text + " gave " + c.number);
    write("search", t0, t1, "done", text + " " + std::to_string(found->size()));
  }

  void addDistrict() {
    const std::string key = fresh('d');
    const std::string name = versioned(key, 0);
    const std::int64_t t0 = load::nowMicros();
    const registry::Status added = registry_.addDistrict(name);
    const std::int64_t t1 = load::nowMicros();
    // The add gives back no id, so the district is looked up by its fresh name. That happens after
    // t1, which keeps the lookup out of the logged span; -1 is logged when there is no id.
    int id = -1;
    if (added) {
      const auto found = registry_.firstDistrictNamed(name);
      if (found.ok() && found->has_value()) id = (*found)->id;
      else fault("district " + name + " is not there after its add");
    }
    write("add-district", t0, t1, outcomeOf(added), name + " " + std::to_string(id), reasonOf(added));
    if (added && id >= 0) districts_[id] = {key, 0};
  }

  void renameDistrict() {
    if (districts_.empty()) return;
    const auto it = pickIn(districts_);
    const std::string old = versioned(it->second.key, it->second.version);
    const std::string name = versioned(it->second.key, it->second.version + 1);
    const std::int64_t t0 = load::nowMicros();
    const auto renamed = registry_.renameDistrict(old, name);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(renamed);
    write("rename-district", t0, t1, outcome, std::to_string(it->first) + " " + old + " " + name,
          reasonOf(renamed));
    // The version rises only when the new name is confirmed. If renaming o3d12.4 fails, that name
    // stays current and a later try asks for o3d12.5 again.
    if (outcome == "done") ++it->second.version;
    if (outcome == "unknown" || outcome == "nomatch") districts_.erase(it);
  }

  // Forgets what went with the district or station.
  void forgetCarsWhere(bool (*at)(const registry::Car&, int), int id) {
    // Erasing a map entry invalidates only its own iterator, and erase() returns the next. The
    // condition is a plain function pointer, so the lambdas passed in cannot capture and get the
    // id as an argument.
    for (auto it = cars_.begin(); it != cars_.end();) it = at(it->second, id) ? cars_.erase(it) : std::next(it);
  }

  void deleteDistrict() {
    // At least two are needed, so that a delete leaves the operator one to work in.
    if (districts_.size() < 2) return;
    const auto it = pickIn(districts_);
    // Copied because the iterator is dead after the erase, while the id is still needed for the
    // stations and cars.
    const int id = it->first;
    const std::string name = versioned(it->second.key, it->second.version);
    const std::int64_t t0 = load::nowMicros();
    const registry::Status deleted = registry_.deleteDistrict(registry::District{id, name});
    const std::int64_t t1 = load::nowMicros();
    write("delete-district", t0, t1, outcomeOf(deleted), std::to_string(id) + " " + name, reasonOf(deleted));
    // A definite failure leaves the maps alone. After an unknown outcome the district may be gone,
    // so it is forgotten with its stations and cars as if it were.
    if (!deleted && deleted.code() != Code::kUnknownOutcome) return;
    districts_.erase(it);
    for (auto s = stations_.begin(); s != stations_.end();)
      s = s->second.district == id ? stations_.erase(s) : std::next(s);
    forgetCarsWhere([](const registry::Car& c, int d) { return c.districtId == d; }, id);
    // station_ alone tells whether a choice stands, so district_ may keep the old id.
    if (district_ == id) station_ = -1;
  }

  // In a district of its own, so the station's later fate is this
  // operator's to know (a district another deletes meanwhile would refuse
  // it as gone).
  void addStation() {
    if (districts_.empty()) return addDistrict();
    const int district = pickIn(districts_)->first;
    const std::string key = fresh('s');
    const registry::Station station{-1, versioned(key, 0), district};
    const std::int64_t t0 = load::nowMicros();
    const registry::Result<Outcome> added = registry_.addStation(station);
    const std::int64_t t1 = load::nowMicros();
    int id = -1;
    if (added.ok() && *added == Outcome::kDone) {
      // The id is looked up among the stations of the same district, again outside the logged
      // span.
      const auto stations = registry_.stationsOf(district);
      if (!stations) fault("stationsOf failed: " + stations.status().reason());
      else id = registry::firstIdNamed(*stations, station.name);
    }
    write("add-station", t0, t1, outcomeOf(added), station.name + " " + std::to_string(district) + " " +
          std::to_string(id), reasonOf(added));
    // The new station becomes the chosen one, so cars go there until the next choice.
    if (id >= 0) {
      stations_[id] = {key, 0, district};
      district_ = district;
      station_ = id;
    }
  }

  void renameStation() {
    if (stations_.empty()) return;
    const auto it = pickIn(stations_);
    const std::string old = versioned(it->second.key, it->second.version);
    // Unlike a district, a station is addressed by its id; the district goes along unchanged and
    // only the name's version rises.
    const registry::Station station{it->first, versioned(it->second.key, it->second.version + 1),
                                    it->second.district};
    const std::int64_t t0 = load::nowMicros();
    const auto changed = registry_.changeStation(station);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(changed);
    write("rename-station", t0, t1, outcome,
          std::to_string(station.id) + " " + std::to_string(station.districtId) + " " + old + " " + station.name,
          reasonOf(changed));
    if (outcome == "done") ++it->second.version;
    if (outcome == "unknown" || outcome == "nomatch") stations_.erase(it);
  }

  void deleteStation() {
    if (stations_.size() < 2) return;
    const auto it = pickIn(stations_);
    const int id = it->first;
    const std::int64_t t0 = load::nowMicros();
    const registry::Status deleted = registry_.deleteStation(id);
    const std::int64_t t1 = load::nowMicros();
    write("delete-station", t0, t1, outcomeOf(deleted),
          std::to_string(id) + " " + versioned(it->second.key, it->second.version), reasonOf(deleted));
    if (!deleted && deleted.code() != Code::kUnknownOutcome) return;
    stations_.erase(it);
    // The same rule as for a district, but cars are matched by their station.
    forgetCarsWhere([](const registry::Car& c, int s) { return c.stationId == s; }, id);
    if (station_ == id) station_ = -1;
  }

  void addModel() {
    const std::string key = fresh('m');
    const std::int64_t t0 = load::nowMicros();
    const registry::Status added = registry_.addModel(versioned(key, 0));
    const std::int64_t t1 = load::nowMicros();
    write("add-model", t0, t1, outcomeOf(added), versioned(key, 0), reasonOf(added));
    // Models are addressed by name in every call, so the key without its version serves in place
    // of an id.
    if (added) models_[key] = 0;
  }

  void renameModel() {
    if (models_.empty()) return;
    const auto it = pickIn(models_);
    const std::string old = versioned(it->first, it->second);
    const std::string name = versioned(it->first, it->second + 1);
    const std::int64_t t0 = load::nowMicros();
    const auto renamed = registry_.renameModel(old, name);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(renamed);
    write("rename-model", t0, t1, outcome, old + " " + name, reasonOf(renamed));
    if (outcome == "done") ++it->second;
    if (outcome == "unknown" || outcome == "nomatch") models_.erase(it);
  }

  void deleteModel() {
    if (models_.empty()) return;
    const auto it = pickIn(models_);
    const std::string name = versioned(it->first, it->second);
    const std::int64_t t0 = load::nowMicros();
    const auto deleted = registry_.deleteModel(name);
    const std::int64_t t1 = load::nowMicros();
    const std::string outcome = outcomeOf(deleted);
    write("delete-model", t0, t1, outcome, name, reasonOf(deleted));
    if (outcome == "done" || outcome == "unknown") models_.erase(it);
  }

  // Borrowed: the registry must outlive the operator.
  registry::Registry& registry_;
  Log log_;
  // The same seed repeats the same choices as long as the registry gives the same answers.
  std::mt19937 rng_;
  std::string prefix_;
  long serial_ = 0;
  int district_ = -1, station_ = -1;  // the chosen ones; -1 before a choice
  std::map<int, OwnDistrict> districts_;
  std::map<int, OwnStation> stations_;
  std::map<std::string, int> models_;  // key -> version
  // By current number, from confirmed adds and changes only. A car that another operator's cascade
  // took stays here until a change is answered nomatch or a removal picks it.
  std::map<std::string, registry::Car> cars_;
};

}  // namespace

// Exits with 2 for a wrong argument count and with 1 when the registry or the log cannot be
// opened; status 3 comes from Log::line().
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: carbook_load_operator URI OPERATOR SECONDS LOG SEED\n");
    return 2;
  }
  auto opened = registry::open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "carbook_load_operator: %s\n", opened.status().reason().c_str());
    return 1;
  }
  // op is declared after opened and so destroyed before it, which keeps its reference to the
  // registry valid.
  Operator op(**opened, std::atoi(argv[2]), argv[4], static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)));
  if (!op.ready()) {
    std::fprintf(stderr, "carbook_load_operator: cannot write %s\n", argv[4]);
    return 1;
  }
  op.run(std::atoi(argv[3]));
  return 0;
}
