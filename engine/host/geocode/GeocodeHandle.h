// The structure behind an XEL_GEOCODE handle: the geocoder and the reader and area
// object it was created on, which outlive it.
#ifndef QX_HOST_GEOCODE_HANDLE_H
#define QX_HOST_GEOCODE_HANDLE_H

#include "Geocoder.h"
#include "HostHandles.h"

struct XEL_GEOCODE_tag {
  XEL_GEOCODE_tag(XEL_READER r, XEL_ROAM a)
      : reader(r), roam(a), geocoder(r != nullptr && r->files != nullptr ? &r->files->set : nullptr) {}
  XEL_READER reader;
  XEL_ROAM roam;
  QxHost::Geocoder geocoder;
};

#endif  // QX_HOST_GEOCODE_HANDLE_H
