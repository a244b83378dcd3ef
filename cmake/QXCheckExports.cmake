# Checks what the shared library exports and what it needs of the logging library. Every
# operation of the interface must be exported; nothing else of the namespace may be, and
# the internal classes are named here so that a leak reports them by name. The only form
# of log4cpp_Info the library may need is the one the device's logging library provides.
# Reads the dynamic symbol table on POSIX hosts, the export and import tables of the DLL
# on Windows. Before judging the library, the check runs itself over listings with one
# fault each, so that a check that stopped seeing a fault fails too.
# Run as: cmake -DLIBRARY=<file> -DNM=<nm> -P QXCheckExports.cmake
#     or: cmake -DDLL=<dll> -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -P QXCheckExports.cmake

cmake_policy(VERSION 3.25)

# The interface: its classes and free functions, and every operation that must be
# exported, as the demangler writes them.
set(exported_classes CMapFiles CMapReader CRoam CGeocoder CDORVCenter CMapCreate CMapService)
set(exported_functions GetDorvCenter)
set(exported_operations
  "Velmor::CDORVCenter::CDORVCenter()"
  "Velmor::CDORVCenter::CDORVCenter(Velmor::CDORVCenter const&)"
  "Velmor::CDORVCenter::Create(char const*, char const*, char const*, char const*)"
  "Velmor::CDORVCenter::Destroy()"
  "Velmor::CDORVCenter::GetGeocoder()"
  "Velmor::CDORVCenter::GetMapFile()"
  "Velmor::CDORVCenter::GetMapReader()"
  "Velmor::CDORVCenter::GetRoam()"
  "Velmor::CDORVCenter::operator=(Velmor::CDORVCenter const&)"
  "Velmor::CDORVCenter::~CDORVCenter()"

  "Velmor::CGeocoder::Attach(XEL_GEOCODE_tag*)"
  "Velmor::CGeocoder::CGeocoder()"
  "Velmor::CGeocoder::CGeocoder(Velmor::CGeocoder const&)"
  "Velmor::CGeocoder::Clear()"
  "Velmor::CGeocoder::Config(char const*)"
  "Velmor::CGeocoder::Create(XEL_READER_tag*, XEL_ROAM_tag*)"
  "Velmor::CGeocoder::Create(XEL_READER_tag*, char const*, XEL_ROAM_tag*)"
  "Velmor::CGeocoder::CrossPosition(char const*, tagLonLat const&, tagLonLat const&, char const*, char const*, tagLonLat&, char const*)"
  "Velmor::CGeocoder::CrossPosition(char const*, tagLonLat* const*, int*, int, char const*, char const*, tagLonLat&)"
  "Velmor::CGeocoder::CrossPosition(char const*, unsigned long, char const*, char const*, tagLonLat&, char const*)"
  "Velmor::CGeocoder::Destroy()"
  "Velmor::CGeocoder::Detach()"
  "Velmor::CGeocoder::GetTypeName(char)"
  "Velmor::CGeocoder::ListCross(char const*, tagLonLat const&, tagLonLat const&, char const*, char const*)"
  "Velmor::CGeocoder::ListCross(char const*, tagLonLat* const*, int*, int, char const*)"
  "Velmor::CGeocoder::ListCross(char const*, unsigned long, char const*, char const*)"
  "Velmor::CGeocoder::ListStreetNumRange(char const*, tagLonLat const&, tagLonLat const&, char const*, char const*)"
  "Velmor::CGeocoder::ListStreetNumRange(char const*, tagLonLat* const*, int*, int, char const*)"
  "Velmor::CGeocoder::ListStreetNumRange(char const*, unsigned long, char const*, char const*)"
  "Velmor::CGeocoder::NextCross(char*, int, tagLonLat&)"
  "Velmor::CGeocoder::NextFuzzyName(char*, int, tagLonLat&, _XEL_FEATURE_ID&)"
  "Velmor::CGeocoder::NextListObject(char*, int, tagLonLat&, _XEL_FEATURE_ID&)"
  "Velmor::CGeocoder::NextPrefixName(char*, int, tagLonLat&, _XEL_FEATURE_ID&)"
  "Velmor::CGeocoder::NextStreetNumRange(unsigned long&, unsigned long&, unsigned long&, unsigned long&)"
  "Velmor::CGeocoder::NextTypeName(char*, int)"
  "Velmor::CGeocoder::ObjectPosition(_XEL_FEATURE_ID const&, tagLonLat&)"
  "Velmor::CGeocoder::ObjectPosition(char, char const*, tagLonLat const&, tagLonLat const&, char const*, tagLonLat&, _XEL_FEATURE_ID&, char const*)"
  "Velmor::CGeocoder::ObjectPosition(char, char const*, tagLonLat* const*, int*, int, char const*, tagLonLat&, _XEL_FEATURE_ID&)"
  "Velmor::CGeocoder::ObjectPosition(char, char const*, unsigned long, char const*, tagLonLat&, _XEL_FEATURE_ID&, char const*)"
  "Velmor::CGeocoder::SetReader(XEL_READER_tag*)"
  "Velmor::CGeocoder::SetRoam(XEL_ROAM_tag*)"
  "Velmor::CGeocoder::SetType(char const*, char const*, char const*, char, char const*)"
  "Velmor::CGeocoder::StartFuzzySearch(char, char const*, tagLonLat const&, tagLonLat const&, char const*, char const*)"
  "Velmor::CGeocoder::StartFuzzySearch(char, char const*, tagLonLat* const*, int*, int, char const*)"
  "Velmor::CGeocoder::StartFuzzySearch(char, char const*, unsigned long, char const*, char const*)"
  "Velmor::CGeocoder::StartListObject(char, char const*, tagLonLat const&, tagLonLat const&, char const*)"
  "Velmor::CGeocoder::StartListObject(char, char const*, tagLonLat* const*, int*, int)"
  "Velmor::CGeocoder::StartListObject(char, char const*, unsigned long, char const*)"
  "Velmor::CGeocoder::StartPrefixMatch(char, char const*, tagLonLat const&, tagLonLat const&, char const*, char const*)"
  "Velmor::CGeocoder::StartPrefixMatch(char, char const*, tagLonLat* const*, int*, int, char const*)"
  "Velmor::CGeocoder::StartPrefixMatch(char, char const*, unsigned long, char const*, char const*)"
  "Velmor::CGeocoder::StopDoing()"
  "Velmor::CGeocoder::StreetNumPosition(char const*, tagLonLat const&, tagLonLat const&, char const*, int, tagLonLat&, char const*)"
  "Velmor::CGeocoder::StreetNumPosition(char const*, tagLonLat* const*, int*, int, char const*, int, tagLonLat&)"
  "Velmor::CGeocoder::StreetNumPosition(char const*, unsigned long, char const*, int, tagLonLat&, char const*)"
  "Velmor::CGeocoder::operator XEL_GEOCODE_tag*()"
  "Velmor::CGeocoder::operator=(Velmor::CGeocoder const&)"
  "Velmor::CGeocoder::~CGeocoder()"

  "Velmor::CMapCreate::GetMapService(void*)"
  "Velmor::CMapCreate::operator=(Velmor::CMapCreate const&)"

  "Velmor::CMapFiles::Attach(XEL_FILES_tag*)"
  "Velmor::CMapFiles::CMapFiles()"
  "Velmor::CMapFiles::CMapFiles(Velmor::CMapFiles const&)"
  "Velmor::CMapFiles::CloseAll()"
  "Velmor::CMapFiles::CloseFile(int)"
  "Velmor::CMapFiles::Config(char const*, char const*)"
  "Velmor::CMapFiles::Create()"
  "Velmor::CMapFiles::Create(char const*, char const*)"
  "Velmor::CMapFiles::CreateEx(char const*, char const*, char const*)"
  "Velmor::CMapFiles::Destroy()"
  "Velmor::CMapFiles::Detach()"
  "Velmor::CMapFiles::GetBound(_Bin_LonLat&, _Bin_LonLat&)"
  "Velmor::CMapFiles::GetBound(tagLonLat&, tagLonLat&)"
  "Velmor::CMapFiles::OpenFile(char const*, int)"
  "Velmor::CMapFiles::operator XEL_FILES_tag*()"
  "Velmor::CMapFiles::operator=(Velmor::CMapFiles const&)"
  "Velmor::CMapFiles::~CMapFiles()"

  "Velmor::CMapReader::Attach(XEL_READER_tag*)"
  "Velmor::CMapReader::CMapReader()"
  "Velmor::CMapReader::CMapReader(Velmor::CMapReader const&)"
  "Velmor::CMapReader::CatLimit(char, char*)"
  "Velmor::CMapReader::Create(XEL_FILES_tag*)"
  "Velmor::CMapReader::Destroy()"
  "Velmor::CMapReader::Detach()"
  "Velmor::CMapReader::FeatureNearest(tagLonLat const&, double, _XEL_FEATURE_ID*, int)"
  "Velmor::CMapReader::FeatureOneAttr(_XEL_FEATURE_ID const&, int, char*, char*, char*)"
  "Velmor::CMapReader::FeatureOneAttr(_XEL_FEATURE_ID, char const*, char const*, char*)"
  "Velmor::CMapReader::FeatureOneAttr(_XEL_FEATURE_ID, char const*, char*, int)"
  "Velmor::CMapReader::FeaturePoints(_XEL_FEATURE_ID, tagLonLat*&)"
  "Velmor::CMapReader::IsReverseFeature(_XEL_FEATURE_ID const&)"
  "Velmor::CMapReader::IsSameFeature(_XEL_FEATURE_ID const&, _XEL_FEATURE_ID const&)"
  "Velmor::CMapReader::NextAttr(char*, char*, char*)"
  "Velmor::CMapReader::NextFeature(char*, char*, char*, _XEL_FEATURE_ID&, tagLonLat*&)"
  "Velmor::CMapReader::NextFeature(char*, char*, char*, _XEL_FEATURE_ID&, tagLonLat*&, double&)"
  "Velmor::CMapReader::NextID(_XEL_FEATURE_ID&)"
  "Velmor::CMapReader::PriLimit(char, char)"
  "Velmor::CMapReader::Rect(tagLonLat&, tagLonLat&)"
  "Velmor::CMapReader::RectLimit(tagLonLat const&, tagLonLat const&)"
  "Velmor::CMapReader::Reset()"
  "Velmor::CMapReader::ReverseFeature(_XEL_FEATURE_ID&)"
  "Velmor::CMapReader::ScanAllIDs()"
  "Velmor::CMapReader::operator XEL_READER_tag*()"
  "Velmor::CMapReader::operator=(Velmor::CMapReader const&)"
  "Velmor::CMapReader::~CMapReader()"

  "Velmor::CMapService::CMapService()"
  "Velmor::CMapService::CMapService(Velmor::CMapService const&)"
  "Velmor::CMapService::operator=(Velmor::CMapService const&)"
  "Velmor::CMapService::~CMapService()"

  "Velmor::CRoam::Attach(XEL_ROAM_tag*)"
  "Velmor::CRoam::Bound(tagLonLat&, tagLonLat&)"
  "Velmor::CRoam::CRoam()"
  "Velmor::CRoam::CRoam(Velmor::CRoam const&)"
  "Velmor::CRoam::ChildAda(unsigned long, tagLonLat const&)"
  "Velmor::CRoam::ChildrenAda(unsigned long, unsigned long*, unsigned short, unsigned short&)"
  "Velmor::CRoam::Config(char const*, char const*)"
  "Velmor::CRoam::Create(XEL_FILES_tag*)"
  "Velmor::CRoam::Create(XEL_FILES_tag*, char const*, char const*)"
  "Velmor::CRoam::Destroy()"
  "Velmor::CRoam::Detach()"
  "Velmor::CRoam::GetAdaAttr(unsigned long, unsigned long&, tagLonLat&, char*)"
  "Velmor::CRoam::GetAdaBound(unsigned long, tagLonLat&, tagLonLat&)"
  "Velmor::CRoam::GetAdaID(char const*, unsigned long*, unsigned short, int)"
  "Velmor::CRoam::GetChildAdaCount(unsigned long)"
  "Velmor::CRoam::MatchAda(tagLonLat const&, tagLonLat const&)"
  "Velmor::CRoam::NextAdaRgn(tagLonLat*&)"
  "Velmor::CRoam::NextRgn(unsigned long&, tagLonLat&, char*, tagLonLat*&)"
  "Velmor::CRoam::OpenColorFile(char const*, int)"
  "Velmor::CRoam::ParentAda(unsigned long)"
  "Velmor::CRoam::RetrieveAdaRgn(unsigned long)"
  "Velmor::CRoam::RightAda(tagLonLat const&, tagLonLat const&)"
  "Velmor::CRoam::RootAda()"
  "Velmor::CRoam::SetAdaColor(unsigned long, unsigned long)"
  "Velmor::CRoam::operator XEL_ROAM_tag*()"
  "Velmor::CRoam::operator=(Velmor::CRoam const&)"
  "Velmor::CRoam::~CRoam()"

  "Velmor::GetDorvCenter(Velmor::DORV_CENTER_TYPE_tag)"
)

# Everything internal of the namespace, by the names the classes and functions really
# carry.
set(internal_names
  CMapDraw CMemCounter CMapServiceImpl CUnavailableMapService DrawOverlayCallback
  CTextFile CIniFile CIniSectionList CIniSection CIniEntry CFieldList TrimBlanks
  LineChunk)

# The logging call as the device's logging library declares it.
set(log_function log4cpp_Info)
set(log_signature "log4cpp_Info(char const*, char*, int, char const*, char const*, ...)")

# Reads the listings: `exports` gets one defined name a line, `imports` the names the
# library needs from other modules, both demangled.
if(DEFINED LIBRARY)
  foreach(var NM)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "QXCheckExports: ${var} is not set")
    endif()
  endforeach()
  set(module ${LIBRARY})
  execute_process(COMMAND ${NM} -DC --defined-only ${LIBRARY}
    OUTPUT_VARIABLE exports RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
  endif()
  execute_process(COMMAND ${NM} -DC --undefined-only ${LIBRARY}
    OUTPUT_VARIABLE imports RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read the needed names of ${LIBRARY}")
  endif()
else()
  foreach(var DLL OBJDUMP CXXFILT)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "QXCheckExports: ${var} is not set")
    endif()
  endforeach()
  set(module ${DLL})
  include(${CMAKE_CURRENT_LIST_DIR}/QXDllTables.cmake)
  qx_dll_tables(${OBJDUMP} ${DLL} ${CXXFILT} imports exports)
  if(exports STREQUAL "")
    message(FATAL_ERROR "${DLL} exports nothing")
  endif()
endif()

# Sets `out` to the faults of the listings `exports` and `imports`, one list item each.
function(qx_export_faults exports imports out)
  set(faults "")
  set(word_end "([^A-Za-z0-9_]|$)")
  # Every line ends with its name; a line end after the name makes the match exact.
  set(names "\n${exports}\n")
  foreach(operation IN LISTS exported_operations)
    string(FIND "${names}" " ${operation}\n" at)
    if(at LESS 0)
      list(APPEND faults "${operation} is not exported")
    endif()
  endforeach()
  # Each exported name of the namespace belongs to the interface: the first name after
  # the namespace is an interface class or an interface function.
  string(REGEX MATCHALL "[^\n]*Velmor::[^\n]*" lines "${names}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "Velmor::([^:( \n]+)" owner "${line}")
    set(owner "${CMAKE_MATCH_1}")
    if(NOT owner IN_LIST exported_classes AND NOT owner IN_LIST exported_functions)
      string(STRIP "${line}" line)
      list(APPEND faults "outside the interface, but exported: ${line}")
    endif()
  endforeach()
  foreach(name IN LISTS internal_names)
    string(REGEX MATCH "[^\n]*[^A-Za-z0-9_]${name}${word_end}[^\n]*" leak "${names}")
    if(leak)
      string(STRIP "${leak}" leak)
      list(APPEND faults "${name} must stay inside the library, but it is exported: ${leak}")
    endif()
  endforeach()
  # The logging library offers one form of its call; the library needs that one only.
  string(REGEX MATCHALL "[^\n]*[^A-Za-z0-9_]${log_function}${word_end}[^\n]*" needed "\n${imports}\n")
  set(described FALSE)
  foreach(line IN LISTS needed)
    string(FIND "${line}" " ${log_signature}" at)
    if(at LESS 0)
      string(STRIP "${line}" line)
      list(APPEND faults "needs a form of ${log_function} that the logging library lacks: ${line}")
    else()
      set(described TRUE)
    endif()
  endforeach()
  if(NOT described)
    list(APPEND faults "does not need ${log_signature}")
  endif()
  set(${out} "${faults}" PARENT_SCOPE)
endfunction()

# The check itself: listings that differ from the real ones by one fault each must fail.
list(GET exported_operations 0 first_operation)
list(GET exported_operations -1 last_operation)
set(probes
  "leaked fallback service|\nvtable for Velmor::CUnavailableMapService|"
  "leaked hidden fallback service|\nVelmor::(anonymous namespace)::CUnavailableMapService::GetImage()|"
  "leaked drawing object|\nVelmor::CMapDraw::CenterMap()|"
  "leaked internal helper|\nVelmor::AllocateBytes(unsigned int)|"
  "const source name|| U log4cpp_Info(char const*, char const*, int, char const*, char const*, ...)\n"
  "first operation missing|-${first_operation}|"
  "last operation missing|-${last_operation}|")
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 fault)
  list(GET fields 1 change)
  list(GET fields 2 extra_import)
  set(probe_exports "${exports}")
  if(change MATCHES "^-(.*)")
    string(REPLACE " ${CMAKE_MATCH_1}\n" " \n" probe_exports "${exports}\n")
  else()
    string(APPEND probe_exports "${change}\n")
  endif()
  qx_export_faults("${probe_exports}" "${imports}\n${extra_import}" probe_faults)
  if(NOT probe_faults)
    message(FATAL_ERROR "QXCheckExports does not see a fault: ${fault}")
  endif()
endforeach()

qx_export_faults("${exports}" "${imports}" failures)
if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "exports of ${module}:\n  ${report}")
endif()
message(STATUS "exports of ${module} are as required")
