// A server keeps Windows-1251 texts as their bytes: every byte from 1 to
// 255 comes back as it went, a name is found only by its exact bytes (no
// case folded, no character read as a pattern), and records come in the
// order they were added, whatever their bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registry/server_fixture.h"
#include "support/registry_fixture.h"
#include "support/results.h"

namespace {

using fixture::cp;
using registry::Car;

// Bytes 1 to 255 in texts of a field's width: 1-50, 51-100, ... 251-255.
std::vector<std::string> everyByte() {
  std::vector<std::string> texts;
  for (int b = 1; b <= 255; ++b) {
    if ((b - 1) % 50 == 0) texts.emplace_back();
    texts.back() += static_cast<char>(b);
  }
  return texts;
}

TEST(ServerBytes, EveryByteComesBackAsItWentAndIsFoundOnlyInTheTextsThatHoldIt) {
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry();
  std::vector<std::string> texts = everyByte();
  // Added from the highest bytes down: read back in that order.
  std::reverse(texts.begin(), texts.end());
  for (const std::string& text : texts) {
    ASSERT_TRUE(isDone(registry->addDistrict(text)));
    // The cars' station, in the first district, which is there now.
    if (&text == &texts.front()) {
      ASSERT_EQ(registry->addStation(registry::Station{-1, "Depot", 0}), registry::Outcome::kDone);
    }
    ASSERT_TRUE(isDone(registry->addModel(text)));
    ASSERT_EQ(registry->addCar(Car{-1, text, text, std::string(text.rbegin(), text.rend()), 0, 0}),
              registry::Outcome::kDone);
  }
  const std::vector<registry::District> districts = valueOf(registry->allDistricts());
  const std::vector<registry::Model> models = valueOf(registry->allModels());
  const std::vector<Car> cars = valueOf(registry->allCars());
  ASSERT_EQ(districts.size(), texts.size());
  ASSERT_EQ(cars.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(districts[i].name, texts[i]);
    EXPECT_EQ(models[i].name, texts[i]);
    EXPECT_EQ(cars[i].number, texts[i]);
    EXPECT_EQ(cars[i].model, texts[i]);
    EXPECT_EQ(cars[i].owner, std::string(texts[i].rbegin(), texts[i].rend()));
    const std::optional<registry::District> named = valueOf(registry->firstDistrictNamed(texts[i]));
    EXPECT_TRUE(named && named->id == districts[i].id) << i;
  }
  for (int b = 1; b <= 255; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::vector<Car> found = valueOf(registry->carsContaining(registry::field::kNumber, byte));
    ASSERT_EQ(found.size(), 1u) << "byte " << b;
    EXPECT_NE(found[0].number.find(byte), std::string::npos) << "byte " << b;
  }
}

TEST(ServerBytes, ATextIsMatchedByItsExactBytes) {
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry();
  // Upper and lower case, Latin and Cyrillic, and Ё beside Е and ё.
  const std::vector<std::string> names = {"A", "a", cp("А"), cp("а"), cp("Ё"), cp("ё"), cp("Е")};
  for (const std::string& name : names) {
    ASSERT_TRUE(isDone(registry->addDistrict(name)));
    if (&name == &names.front()) {
      ASSERT_EQ(registry->addStation(registry::Station{-1, "Depot", 0}), registry::Outcome::kDone);
    }
    ASSERT_EQ(registry->addCar(Car{-1, "Volvo", "N" + name, cp("Семён") + name, 0, 0}),
              registry::Outcome::kDone);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<registry::District> named = valueOf(registry->firstDistrictNamed(names[i]));
    ASSERT_TRUE(named.has_value()) << i;
    EXPECT_EQ(named->id, static_cast<int>(i));
    const std::vector<Car> found = valueOf(registry->carsContaining(registry::field::kNumber, names[i]));
    ASSERT_EQ(found.size(), 1u) << i;
    EXPECT_EQ(found[0].number, "N" + names[i]);
    EXPECT_EQ(registry->addCar(Car{-1, "Volvo", "N" + names[i], "", 0, 0}), registry::Outcome::kNumberTaken);
  }
  EXPECT_EQ(valueOf(registry->carsContaining(registry::field::kOwner, cp("Семён"))).size(), names.size());
  EXPECT_TRUE(valueOf(registry->carsContaining(registry::field::kOwner, cp("семён"))).empty());
  EXPECT_TRUE(valueOf(registry->carsContaining(registry::field::kOwner, cp("Семен"))).empty());
  EXPECT_FALSE(valueOf(registry->firstDistrictNamed(cp("е"))).has_value());
}

}  // namespace
