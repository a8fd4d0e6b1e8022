# Makes JUCE 9 available: the machine's own installation when it has one,
# otherwise the tree that scripts/bootstrap.sh unpacked (ZARNIX_JUCE_ROOT).

set(ZARNIX_JUCE_ROOT "" CACHE PATH "JUCE 9 tree unpacked by scripts/bootstrap.sh")

if(NOT ZARNIX_JUCE_ROOT)
    find_package(JUCE 9 CONFIG QUIET)
    if(JUCE_FOUND)
        message(STATUS "Using the machine's JUCE ${JUCE_VERSION}")
        return()
    endif()
    message(FATAL_ERROR "JUCE 9 was not found: run scripts/bootstrap.sh and pass -DZARNIX_JUCE_ROOT=<its output>")
endif()

file(READ "${ZARNIX_JUCE_ROOT}/cmake-dir" _zarnixJuceCmakeRel)
string(STRIP "${_zarnixJuceCmakeRel}" _zarnixJuceCmakeRel)
set(_zarnixJuceCmakeDir "${ZARNIX_JUCE_ROOT}/tree/${_zarnixJuceCmakeRel}")

# What JUCE's own package configuration does, with the unpacked paths in place
# of the installed ones. The build tool is imported first so that JUCE's
# helpers find it instead of expecting an installed one.
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${ZARNIX_JUCE_ROOT}/bin/juceaide")
endif()

set(JUCE_MODULES_DIR "${ZARNIX_JUCE_ROOT}/tree/usr/share/juce/modules" CACHE INTERNAL "The path to JUCE modules")
include("${_zarnixJuceCmakeDir}/JUCEModuleSupport.cmake")
include("${_zarnixJuceCmakeDir}/JUCEUtils.cmake")

foreach(_module IN ITEMS
        juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_plugin_client
        juce_audio_processors juce_audio_processors_headless juce_audio_utils juce_core
        juce_data_structures juce_dsp juce_events juce_graphics juce_gui_basics juce_gui_extra)
    juce_add_module("${JUCE_MODULES_DIR}/${_module}" ALIAS_NAMESPACE juce)
endforeach()
