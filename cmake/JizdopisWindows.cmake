# The Windows parts of the desktop program's build (MinGW-w64 cross build with
# a static Qt from scripts/build-qt-windows).

# jizdopis_windows_program(TARGET): the program's icon (resource 128, the red
# car) and the document type's icon (129), its manifest (common controls 6,
# per-monitor DPI awareness, UTF-8 code page) and its version information;
# a window program (no console).  The icons are drawn from the SVGs by the
# build machine's Qt SVG (JIZDOPIS_ICON_RENDERER, tools/render-icons).
function(jizdopis_windows_program target)
  if(NOT JIZDOPIS_ICON_RENDERER)
    message(FATAL_ERROR "set JIZDOPIS_ICON_RENDERER to tools/render-icons built for this machine (scripts/build-windows does)")
  endif()
  set(win ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-windows)
  file(MAKE_DIRECTORY ${out})
  foreach(pair "jizdopis.ico|${PROJECT_SOURCE_DIR}/src/res/icons/car.svg" "document.ico|${win}/document.svg")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 ico)
    list(GET pair 1 svg)
    execute_process(COMMAND ${JIZDOPIS_ICON_RENDERER} ico ${out}/${ico} 16,20,24,32,40,48,64,128,256 ${svg}
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "drawing ${ico} from ${svg} failed")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${svg})
  endforeach()
  set(v)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND v 0)
    else()
      list(APPEND v ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(JOIN "." JIZDOPIS_VERSION4 ${v})
  string(JOIN "," JIZDOPIS_VERSION_COMMAS ${v})
  set(JIZDOPIS_MANIFEST_NAME Jizdopis)
  set(JIZDOPIS_MANIFEST_DESCRIPTION "Jizdopis")
  set(JIZDOPIS_RC_NAME ${target})
  set(JIZDOPIS_RC_DESCRIPTION "Jizdopis – kniha jízd")
  set(JIZDOPIS_RC_ICONS "128 ICON \"${out}/jizdopis.ico\"\n129 ICON \"${out}/document.ico\"")
  set(JIZDOPIS_RC_MANIFEST ${out}/${target}.manifest)
  configure_file(${win}/jizdopis.manifest.in ${out}/${target}.manifest @ONLY)
  configure_file(${win}/jizdopis.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  jizdopis_windows_qt_plugins(${target})
endfunction()

# jizdopis_windows_qt_plugins(TARGET): a program linked with the static Qt
# gets, besides the plugins Qt links by default (the Windows platform, the
# Windows printers, the styles, the image formats), the offscreen platform:
# the printouts to PDF and the tests run on it.
function(jizdopis_windows_qt_plugins target)
  if(TARGET Qt6::QOffscreenIntegrationPlugin)
    qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  endif()
endfunction()
