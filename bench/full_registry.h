#pragma once
// A registry at the format's full scale in a fresh temporary folder, made
// current: 65,535 cars (a 10.2 MB cars table), 1,000 stations in 100
// districts, one station with 10,000 cars, Windows-1251 texts of realistic
// lengths. The tables are written from bytes: 65,535 synced appends would
// take minutes.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int kCars = 65535;
constexpr int kDistricts = 100;
constexpr int kStations = 1000;  // ten to a district: station s is in district s / 10
constexpr int kBigStation = 0;   // holds cars 0 to 9,999, all of the model kBigStationModel
constexpr int kBigStationCars = 10000;
constexpr int kSmallStation = 1;  // one of the 999 others, with 56 cars
constexpr int kSmallStationCars = 56;
constexpr int kDistrict = 50;  // stations 500 to 509, 560 cars
constexpr int kDistrictCars = 560;
extern const char* const kBigStationModel;  // UTF-8

// A car's values, Windows-1251, as the cars table holds them.
struct CarValues {
  int id, station, district;
  std::string model, number, owner;
};
CarValues carValues(int id);

class FullRegistry {
 public:
  FullRegistry();
  ~FullRegistry();
  FullRegistry(const FullRegistry&) = delete;
  FullRegistry& operator=(const FullRegistry&) = delete;

  // Puts the cars table back as it was made, synced, with no journal.
  void restoreCars() const;
  // The cars table's path, relative to the current folder.
  std::string carsPath() const;
  const std::string& carsBytes() const { return cars_; }
  const std::string& folder() const { return dir_; }

 private:
  std::string previous_, dir_, cars_;
};

// The four tables of the registry in the folder "datas" of the current folder.
void writeRegistry();

// Writes `bytes` to `path` and syncs it.
void writeSynced(const std::string& path, const std::string& bytes);

}  // namespace bench
