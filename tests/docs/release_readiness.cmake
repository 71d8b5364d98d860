# Configures the project (the programs only; nothing is built) with the settings of each case and
# checks which settings the warning of a build to hand out names. Run by CTest:
#   cmake -DSOURCE_DIR=<project> -DBUILD_DIR=<scratch folder> -DDOCUMENTS_DIR=<folder> -P <this>

cmake_minimum_required(VERSION 3.24)

# configure_case(<case> OPTIONS <-D...>... [NAMES <setting>...])
# NAMES: the settings the warning must name, and it names no other; none: no warning at all.
function(configure_case case)
  cmake_parse_arguments(ARG "" "" "OPTIONS;NAMES" ${ARGN})
  # Each case starts from the settings' defaults, whatever the case before set.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -U "ZUV_*" -DZUV_BUILD_TESTS=OFF
            ${ARG_OPTIONS}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${case}: the configuration failed:\n${errors}")
  endif()
  foreach(setting ZUV_DOCUMENTS_DIR ZUV_MAKER_SITE ZUV_MAKER_EMAIL ZUV_MAKER_PHONE ZUV_MAKER_CITY)
    string(FIND "${errors}" "\n    ${setting} is " at)
    if(setting IN_LIST ARG_NAMES AND at EQUAL -1)
      message(FATAL_ERROR "${case}: the warning does not name ${setting}:\n${errors}")
    elseif(NOT setting IN_LIST ARG_NAMES AND NOT at EQUAL -1)
      message(FATAL_ERROR "${case}: the warning names ${setting}:\n${errors}")
    endif()
  endforeach()
  string(FIND "${errors}" "CMake Warning" warned)
  if(NOT ARG_NAMES AND NOT warned EQUAL -1)
    message(FATAL_ERROR "${case}: a warning:\n${errors}")
  endif()
endfunction()

set(contacts -DZUV_MAKER_SITE=www.zavod.example.ru -DZUV_MAKER_EMAIL=office@zavod.example.ru
             "-DZUV_MAKER_PHONE=+7 (812) 555-01-23" -DZUV_MAKER_CITY=Тверь)

configure_case("release without settings" OPTIONS -DCMAKE_BUILD_TYPE=Release
  NAMES ZUV_DOCUMENTS_DIR ZUV_MAKER_SITE ZUV_MAKER_EMAIL ZUV_MAKER_PHONE ZUV_MAKER_CITY)
configure_case("release with the documents and a site" OPTIONS -DCMAKE_BUILD_TYPE=Release
  -DZUV_DOCUMENTS_DIR=${DOCUMENTS_DIR} -DZUV_MAKER_SITE=www.zavod.example.ru
  NAMES ZUV_MAKER_EMAIL ZUV_MAKER_PHONE ZUV_MAKER_CITY)
configure_case("release with every setting" OPTIONS -DCMAKE_BUILD_TYPE=Release
  -DZUV_DOCUMENTS_DIR=${DOCUMENTS_DIR} ${contacts})
configure_case("packaging without documents" OPTIONS -DCMAKE_BUILD_TYPE=None ${contacts}
  NAMES ZUV_DOCUMENTS_DIR)
configure_case("development build" OPTIONS -DCMAKE_BUILD_TYPE=RelWithDebInfo)
