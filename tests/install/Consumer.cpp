// An application of the installed package, built by the install test with nothing but
// what pkg-config or find_package(QXMapData) give: it opens the installed sample data set
// through the map data center and prints how many areas its root holds.
#include <QX_MapData.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer SAMPLE-FOLDER\n");
    return 2;
  }
  std::string folder = std::string(argv[1]) + "/";
  std::string config = folder + "map.cfg";
  Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY);
  if (!center.Create(config.c_str(), "", folder.c_str(), "world.qxm")) {
    std::fprintf(stderr, "consumer: cannot open %s\n", folder.c_str());
    return 1;
  }
  unsigned long root = center.GetRoam().RootAda();
  std::printf("%d\n", center.GetRoam().GetChildAdaCount(root));
  center.Destroy();
  return 0;
}
