// The load test's check and figures: reads the operators' logs
// (load_log.h) and the whole registry, and finds
// - a number held twice, an id held twice in a table;
// - a record an operator was told was written that is not there as it was
//   last written, unless a logged cascade (a district's or a station's
//   deletion, by anyone) may have taken it;
// - a record there that an acknowledged operation removed, or that no
//   operator wrote;
// - a refusal the registry gave without cause: a station gone that no one
//   deleted, a car not found that no cascade took, an own number taken;
// - whatever an operator logged as a fault.
// It prints the throughput and each kind of operation's count and p50/p99
// latency; the status is 1 when it found anything.
//
//   carbook_load_check URI SECONDS LOG...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "load_log.h"
#include "registry/location.h"
#include "registry/registry.h"

namespace {

constexpr std::int64_t kNever = INT64_MAX;

struct Op {
  std::string kind, outcome;
  std::int64_t t0 = 0, t1 = 0;
  std::vector<std::string> args;
  std::string log;
  bool done() const { return outcome == "done"; }
  bool maybe() const { return outcome == "done" || outcome == "unknown"; }
};

std::vector<std::string> problems;
void problem(const std::string& text) { problems.push_back(text); }

// A deletion with its cascade: of a station, or of a district.
struct Cascade {
  bool district;
  int id;
  std::int64_t t0, t1;
};
std::vector<Cascade> cascades;

// Whether a cascade of the station or of its district may have removed
// something between `after` and `before`.
bool cascadeBetween(int station, int district, std::int64_t after, std::int64_t before) {
  for (const Cascade& c : cascades)
    if ((c.district ? district == c.id : station == c.id) && c.t1 >= after && c.t0 <= before) return true;
  return false;
}

// A record's allowed final states: each a value ("" for absent) with the
// time of the write that made it, the station and district a cascade of
// which may take it.
struct State {
  std::string value;
  std::int64_t since = 0;
  int station = -1, district = -1;
};
using Allowed = std::vector<State>;

void expectOne(std::map<std::string, Allowed>& expected, const std::string& key, const State& state,
               const Op& op) {
  if (op.done())
    expected[key] = {state};
  else if (op.outcome == "unknown")
    expected[key].push_back(state);
}

// What the final read holds under a key, checked against what may be there.
void compare(const std::string& what, const std::map<std::string, Allowed>& expected,
             const std::map<std::string, std::string>& found) {
  for (const auto& [key, allowed] : expected) {
    const auto it = found.find(key);
    const std::string value = it == found.end() ? "" : it->second;
    bool ok = false;
    for (const State& s : allowed) {
      if (s.value == value) ok = true;
      if (value.empty() && !s.value.empty() && cascadeBetween(s.station, s.district, s.since, kNever)) ok = true;
    }
    if (!ok) {
      std::string options;
      for (const State& s : allowed) options += " [" + (s.value.empty() ? std::string("absent") : s.value) + "]";
      problem(what + " " + key + " is " + (value.empty() ? std::string("absent") : "[" + value + "]") +
              "; expected one of" + options);
    }
  }
  for (const auto& [key, value] : found)
    if (!expected.count(key)) problem(what + " " + key + " [" + value + "] is there, but no operator wrote it");
}

std::vector<Op> readLogs(const std::vector<std::string>& paths) {
  std::vector<Op> ops;
  for (const std::string& path : paths) {
    std::ifstream in(path);
    if (!in) problem("no log " + path);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t reason = line.find(" -- ");
      std::istringstream words(line.substr(0, reason));
      Op op;
      op.log = path;
      words >> op.kind;
      if (op.kind == "fault") {
        problem(path + ": " + line);
        continue;
      }
      words >> op.t0 >> op.t1 >> op.outcome;
      for (std::string w; words >> w;) op.args.push_back(w);
      if (op.outcome == "failed" || op.outcome == "missing-table")
        op.args.push_back(reason == std::string::npos ? "" : line.substr(reason + 4));
      ops.push_back(op);
    }
  }
  return ops;
}

int number(const std::string& text) { return std::stoi(text); }

// Every operator's own records, from its log in its order; cars of shared
// numbers from every log by time.
struct Expected {
  std::map<std::string, Allowed> districts, stations, models, cars;

  void districtOp(const Op& op) {
    const auto& a = op.args;
    if (op.kind == "add-district") {
      if (op.done() && number(a[1]) < 0) problem(op.log + ": district " + a[0] + " was added but not found");
      expectOne(districts, load::keyOf(a[0]), {a[1] + " " + a[0]}, op);
    } else if (op.kind == "rename-district") {
      if (op.outcome == "nomatch") problem(op.log + ": district " + a[1] + " not found for its rename");
      expectOne(districts, load::keyOf(a[1]), {a[0] + " " + a[2]}, op);
    } else if (op.kind == "delete-district") {
      expectOne(districts, load::keyOf(a[1]), {}, op);
    }
  }

  void stationOp(const Op& op) {
    const auto& a = op.args;
    if (op.kind == "add-station") {
      const int district = number(a[1]), id = number(a[2]);
      // Added to a district that another operator deleted meanwhile.
      if (op.done() && id < 0 && !cascadeBetween(-1, district, op.t0, kNever))
        problem(op.log + ": station " + a[0] + " was added but not found, and no one deleted its district");
      State added{id < 0 ? "" : a[2] + " " + a[0] + " " + a[1], op.t0, id, district};
      expectOne(stations, load::keyOf(a[0]), added, op);
    } else if (op.kind == "rename-station") {
      const int id = number(a[0]), district = number(a[1]);
      if (op.outcome == "nomatch" && !cascadeBetween(-1, district, 0, op.t1))
        problem(op.log + ": station " + a[2] + " not found for its rename, and no one deleted its district");
      if (op.outcome == "nomatch") expected(stations, a[2]) = {{}};
      expectOne(stations, load::keyOf(a[2]), {a[0] + " " + a[3] + " " + a[1], op.t0, id, district}, op);
    } else if (op.kind == "delete-station") {
      expectOne(stations, load::keyOf(a[1]), {}, op);
    }
  }

  static Allowed& expected(std::map<std::string, Allowed>& map, const std::string& name) {
    return map[load::keyOf(name)];
  }

  void modelOp(const Op& op) {
    const auto& a = op.args;
    if (op.kind == "add-model") {
      expectOne(models, load::keyOf(a[0]), {a[0]}, op);
    } else if (op.kind == "rename-model") {
      if (op.outcome == "nomatch") problem(op.log + ": model " + a[0] + " not found for its rename");
      expectOne(models, load::keyOf(a[0]), {a[1]}, op);
    } else if (op.kind == "delete-model") {
      expectOne(models, load::keyOf(a[0]), {}, op);
    }
  }

  static State car(const Op& op, std::size_t at) {
    const auto& a = op.args;
    return {a[at + 1] + " " + a[at + 2] + " " + a[at + 3] + " " + a[at + 4], op.t0, number(a[at + 1]),
            number(a[at + 2])};
  }

  // A refusal for a station gone: someone deleted it or its district first.
  void stationGone(const Op& op, std::size_t at) {
    const int station = number(op.args[at + 1]), district = number(op.args[at + 2]);
    if (!cascadeBetween(station, district, 0, op.t1))
      problem(op.log + ": " + op.kind + " " + op.args[at] + " refused for station " + op.args[at + 1] +
              " gone, and no one deleted it");
  }

  // A car that went missing under its owner: some cascade took it.
  void vanished(const Op& op, const std::string& number) {
    bool explained = false;
    for (const State& s : cars[number])
      if (!s.value.empty() && cascadeBetween(s.station, s.district, s.since, op.t1)) explained = true;
    if (!explained) problem(op.log + ": " + op.kind + " found no car " + number + ", and no cascade took it");
    cars[number] = {{}};
  }

  void ownCarOp(const Op& op) {
    const auto& a = op.args;
    if (op.kind == "add-car") {
      if (op.outcome == "taken") problem(op.log + ": own number " + a[0] + " refused as taken");
      if (op.outcome == "gone") stationGone(op, 0);
      expectOne(cars, a[0], car(op, 0), op);
    } else if (op.kind == "change-car") {
      if (op.outcome == "taken") problem(op.log + ": own number " + a[1] + " refused as taken");
      if (op.outcome == "gone") stationGone(op, 1);
      if (op.outcome == "nomatch") vanished(op, a[0]);
      if (a[0] != a[1]) expectOne(cars, a[0], {}, op);
      expectOne(cars, a[1], car(op, 1), op);
    } else if (op.kind == "remove-cars") {
      for (std::size_t i = 1; i < a.size() && op.outcome != "failed"; ++i) expectOne(cars, a[i], {}, op);
    }
  }

  // Of one shared number, each add that was done while an earlier one's
  // car was there needs a cascade that took that car in between.
  void sharedCars(const std::vector<const Op*>& adds) {
    std::map<std::string, std::vector<const Op*>> byNumber;
    for (const Op* op : adds) byNumber[op->args[0]].push_back(op);
    for (auto& [key, list] : byNumber) {
      std::sort(list.begin(), list.end(), [](const Op* a, const Op* b) { return a->t0 < b->t0; });
      const Op* last = nullptr;
      for (const Op* op : list) {
        if (op->outcome == "gone") stationGone(*op, 0);
        if (!op->maybe()) continue;
        if (last && op->done() && last->done()) {
          const State s = car(*last, 0);
          if (!cascadeBetween(s.station, s.district, last->t0, op->t1))
            problem(op->log + ": shared number " + key + " added while " + last->log + "'s car held it");
        }
        if (op->done() || !last) expectOne(cars, key, car(*op, 0), *op);
        else cars[key].push_back(car(*op, 0));
        last = op;
      }
    }
  }
};

template <class T>
T orFail(registry::Result<T> result, const char* what) {
  if (!result) {
    std::fprintf(stderr, "carbook_load_check: %s: %s\n", what, result.status().reason().c_str());
    std::exit(1);
  }
  return std::move(*result);
}

template <class Record>
void distinctIds(const std::vector<Record>& records, const char* table) {
  std::set<int> ids;
  for (const Record& r : records)
    if (!ids.insert(r.id).second) problem(std::string(table) + ": id " + std::to_string(r.id) + " held twice");
}

void checkRegistry(registry::Registry& reg, Expected& expected) {
  const auto districts = orFail(reg.allDistricts(), "districts");
  const auto stations = orFail(reg.allStations(), "stations");
  const auto models = orFail(reg.allModels(), "models");
  const auto cars = orFail(reg.allCars(), "cars");
  // The count the status line shows, kept apart from the rows on a server.
  const long counted = orFail(reg.carCount(), "the car count");
  if (counted != static_cast<long>(cars.size()))
    problem("the registry counts " + std::to_string(counted) + " cars and holds " + std::to_string(cars.size()));
  distinctIds(districts, "districts");
  distinctIds(stations, "stations");
  distinctIds(models, "models");
  distinctIds(cars, "cars");

  std::map<std::string, std::string> found;
  for (const auto& d : districts) found[load::keyOf(d.name)] = std::to_string(d.id) + " " + d.name;
  compare("district", expected.districts, found);
  found.clear();
  for (const auto& s : stations)
    found[load::keyOf(s.name)] = std::to_string(s.id) + " " + s.name + " " + std::to_string(s.districtId);
  compare("station", expected.stations, found);
  found.clear();
  for (const auto& m : models) found[load::keyOf(m.name)] = m.name;
  compare("model", expected.models, found);
  found.clear();
  for (const auto& c : cars) {
    const std::string value = std::to_string(c.stationId) + " " + std::to_string(c.districtId) + " " + c.model +
                              " " + c.owner;
    if (!found.emplace(c.number, value).second) problem("number " + c.number + " is held twice");
  }
  compare("car", expected.cars, found);
}

double percentile(std::vector<double>& values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[i];
}

void printFigures(const std::vector<Op>& ops, int seconds, std::size_t operators) {
  std::map<std::string, std::vector<double>> millis;
  std::map<std::string, long> refused;
  for (const Op& op : ops) {
    millis[op.kind].push_back(static_cast<double>(op.t1 - op.t0) / 1000.0);
    if (!op.done()) ++refused[op.kind + " " + op.outcome];
  }
  std::printf("load: %zu operators, %d s, %zu operations, %.0f operations/s, %zu problems\n", operators, seconds,
              ops.size(), static_cast<double>(ops.size()) / seconds, problems.size());
  std::printf("load: %-16s %8s %8s %9s %9s\n", "operation", "count", "per s", "p50 ms", "p99 ms");
  for (auto& [kind, values] : millis)
    std::printf("load: %-16s %8zu %8.1f %9.2f %9.2f\n", kind.c_str(), values.size(),
                static_cast<double>(values.size()) / seconds, percentile(values, 0.5), percentile(values, 0.99));
  for (const auto& [what, count] : refused) std::printf("load: answered %s: %ld\n", what.c_str(), count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: carbook_load_check URI SECONDS LOG...\n");
    return 2;
  }
  const std::vector<std::string> logs(argv + 3, argv + argc);
  const std::vector<Op> ops = readLogs(logs);
  for (const Op& op : ops)
    if ((op.kind == "delete-station" || op.kind == "delete-district") && op.maybe())
      cascades.push_back({op.kind == "delete-district", number(op.args[0]), op.t0, op.t1});

  Expected expected;
  std::vector<const Op*> shared;
  for (const Op& op : ops) {
    if (op.kind.find("district") != std::string::npos) expected.districtOp(op);
    else if (op.kind.find("station") != std::string::npos) expected.stationOp(op);
    else if (op.kind.find("model") != std::string::npos) expected.modelOp(op);
    else if (op.kind == "add-car" && op.args[0][0] == 'x') shared.push_back(&op);
    else expected.ownCarOp(op);
  }
  expected.sharedCars(shared);

  auto reg = orFail(registry::open(argv[1]), "open");
  checkRegistry(*reg, expected);
  for (std::size_t i = 0; i < problems.size() && i < 40; ++i) std::printf("load: PROBLEM %s\n", problems[i].c_str());
  printFigures(ops, std::atoi(argv[2]), logs.size());
  return problems.empty() ? 0 : 1;
}
