# Cross build for 32-bit ARM Linux (armel: ARMv5TE, EABI, soft float): the processor of
# the navigation devices, ILP32 like them, with `char` signed as their compilers take it.
# Programs run under qemu's user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(QX_ARM_TRIPLE arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${QX_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QX_ARM_TRIPLE}-g++)
set(CMAKE_C_FLAGS_INIT "-fsigned-char")
set(CMAKE_CXX_FLAGS_INIT "-fsigned-char")

# Headers and libraries come from the cross sysroot only, never from the build host.
set(QX_ARM_SYSROOT /usr/${QX_ARM_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${QX_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest starts each test program through qemu, which finds the ARM loader and shared
# libraries in the sysroot.
find_program(QX_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QX_QEMU_ARM} -L ${QX_ARM_SYSROOT})
