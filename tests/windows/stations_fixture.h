#pragma once
// The stations list over a small registry.

#include <string>
#include <vector>

#include "reference_fixture.h"
#include "windows/stations_dlg.h"

namespace reference_test {

using Names = std::vector<std::string>;

inline const std::string kEmptyStations("AB\x03\x00\x00\x00\x00\x02\x02id\x00\x32\x07station\x00\x02\x03sid",
                                        27);

// Districts "Центр" (0) and "Север" (1). "Центр" has the stations "Депо" (0),
// "Вокзал" (1) and "Lenina" (2), "Север" has "Порт" (3). Cars A1 and B2 are
// at "Депо", C3 at "Порт".
class StationsTest : public ReferenceTest<CStationsDlg> {
 protected:
  using ReferenceTest::ReferenceTest;

  void writeRegistry(bool withCars = true) {
    fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
    fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                               {{"station", "Вокзал"}, {"sid", "0"}},
                                               {{"station", "Lenina"}, {"sid", "0"}},
                                               {{"station", "Порт"}, {"sid", "1"}}});
    if (withCars)
      fixture::write(registry::carsTable(), {car("A1", "0", "0"), car("B2", "0", "0"), car("C3", "3", "1")});
    cars = fixture::bytes(registry::carsTable());
  }
  static Record car(const char* number, const char* cid, const char* did) {
    return {{"model", "Volvo"}, {"number", number}, {"owner", "Иванов"}, {"cid", cid}, {"did", did}};
  }
  std::string cars;
};

}  // namespace reference_test
