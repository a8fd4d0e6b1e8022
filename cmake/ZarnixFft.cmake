# The FFT under JUCE's convolution reverb, the largest part of the engine's cost. A switch for measuring the
# back ends against each other (scripts/benchmark.sh prints which one a build uses):
#   juce         JUCE's own FFT: allocation-free in use. The default.
#   fftw-static  FFTW linked into each binary with its symbols kept private (a host's own FFTW must not share our
#                planner, which is not thread-safe). Faster at large blocks, but the in-place real transforms that
#                JUCE plans allocate memory on every call from 256 points on, so not fit for the audio thread.
#   fftw-shared  FFTW opened at run time by JUCE under its development name "libfftw3f.so", JUCE's own FFT when
#                that is missing; the same allocations.
set(ZARNIX_FFT "juce" CACHE STRING "FFT back end of the convolution reverb: juce, fftw-static or fftw-shared")
set_property(CACHE ZARNIX_FFT PROPERTY STRINGS juce fftw-static fftw-shared)

function(zarnix_use_fft target)
    if(ZARNIX_FFT STREQUAL "fftw-static")
        find_library(ZARNIX_FFTW_STATIC_LIBRARY NAMES libfftw3f.a)
        if(NOT ZARNIX_FFTW_STATIC_LIBRARY)
            message(FATAL_ERROR "libfftw3f.a not found: install Debian's libfftw3-dev (scripts/bootstrap.sh does)")
        endif()
        target_compile_definitions(${target} PUBLIC JUCE_DSP_USE_STATIC_FFTW=1)
        target_link_libraries(${target} PUBLIC "${ZARNIX_FFTW_STATIC_LIBRARY}")
        target_link_options(${target} PUBLIC "LINKER:--exclude-libs,libfftw3f.a")
    elseif(ZARNIX_FFT STREQUAL "fftw-shared")
        target_compile_definitions(${target} PUBLIC JUCE_DSP_USE_SHARED_FFTW=1)
        target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
    elseif(NOT ZARNIX_FFT STREQUAL "juce")
        message(FATAL_ERROR "ZARNIX_FFT must be juce, fftw-static or fftw-shared, not ${ZARNIX_FFT}")
    endif()
endfunction()
