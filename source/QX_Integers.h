// Fixed-width integers of the library. The device's compiler has no <stdint.h>, so the
// types are named here once, from the built-in types of a 32-bit target, and each width
// is checked when the header is compiled.
#ifndef QX_MAPDATA_QX_INTEGERS_H
#define QX_MAPDATA_QX_INTEGERS_H

typedef signed char QxInt8;
typedef unsigned char QxUInt8;
typedef short QxInt16;
typedef unsigned short QxUInt16;
typedef int QxInt32;
typedef unsigned int QxUInt32;
#if defined(_MSC_VER)
typedef __int64 QxInt64;
typedef unsigned __int64 QxUInt64;
#else
// long long is an extension of C++98 that every compiler of the device's targets has;
// the warning is silenced here, for these two names only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wlong-long"
typedef long long QxInt64;
typedef unsigned long long QxUInt64;
#pragma GCC diagnostic pop
#endif

// A width that differs from its name stops the build: the array size turns negative.
typedef char QxInt8SizeCheck[sizeof(QxInt8) == 1 ? 1 : -1];
typedef char QxInt16SizeCheck[sizeof(QxInt16) == 2 ? 1 : -1];
typedef char QxInt32SizeCheck[sizeof(QxInt32) == 4 ? 1 : -1];
typedef char QxInt64SizeCheck[sizeof(QxInt64) == 8 ? 1 : -1];

// A 64-bit constant made of two 32-bit halves, as C++98 has no 64-bit literals.
#define QX_UINT64(high, low) ((static_cast<QxUInt64>(high) << 32) | static_cast<QxUInt64>(low))

#endif  // QX_MAPDATA_QX_INTEGERS_H
