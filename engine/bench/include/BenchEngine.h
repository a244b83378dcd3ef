// What the benchmark engine answers beyond "at once": the attribute table that feature
// attribute searches walk and the size of the map bitmap that an image hands out.
#ifndef QX_ENGINE_BENCH_ENGINE_H
#define QX_ENGINE_BENCH_ENGINE_H

namespace BenchEngine {

// Every feature has this many attributes; XelFeatureOneAttr returns 0 past the last.
constexpr int kAttrCount = 50;
// The name of the last attribute, as the engine writes it. A search for this name in
// another letter case walks all attributes and matches the last one.
constexpr const char* kLastAttrName = "ATTR_NAME_49";
// The same name in lower case, for searches that must ignore the letter case.
constexpr const char* kLastAttrNameLower = "attr_name_49";
// The value text of every attribute.
constexpr const char* kAttrValue = "value of a feature attribute";

// The bitmap of every image: top-down rows, 16 bits (RGB 565) for an image created for
// a 16-bit device, 32 bits otherwise.
constexpr int kImageWidth = 800;
constexpr int kImageHeight = 480;

}  // namespace BenchEngine

#endif  // QX_ENGINE_BENCH_ENGINE_H
