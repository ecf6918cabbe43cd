/*
 * Nested overrides share one pointer, null for the system's layer, so they must end in reverse
 * order.
 */
#include "store/file_layer.h"

namespace store {

namespace {

FileLayer* current = nullptr;

}  // namespace

FileLayer& fileLayer() {
  return current ? *current : systemFileLayer();
}

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : previous_(current) {
  current = &layer;
}

ScopedFileLayer::~ScopedFileLayer() {
  current = previous_;
}

}  // namespace store
