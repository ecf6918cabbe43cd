#pragma once
// The registry's records as the windows use them, and their conversion to
// and from the store's rows. Ids are the store's numbers; -1 stands for none.

#include <string>

#include "store/row.h"

namespace registry {

struct District {
  int id = -1;
  std::string name;
};

struct Model {
  int id = -1;
  std::string name;
};

struct Station {
  int id = -1;
  std::string name;
  int districtId = -1;
};

struct Car {
  int id = -1;
  std::string model;  // the model's name when the car was stored, not an id
  std::string number;
  std::string owner;
  int stationId = -1;
  int districtId = -1;
};

District toDistrict(const store::Row& row);
Model toModel(const store::Row& row);
Station toStation(const store::Row& row);
Car toCar(const store::Row& row);

// Rows for append and update: a cell for every field but the key, which the
// store hands out and never rewrites.
store::Row toRow(const District& district);
store::Row toRow(const Model& model);
store::Row toRow(const Station& station);
store::Row toRow(const Car& car);

}  // namespace registry
