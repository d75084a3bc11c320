# The page: the game as game.js, game.wasm and game.data (the assets and the
# fonts) beside our own index.html and page.js, all in ES_WEB_PAGE.
set(ES_WEB_PAGE "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is built into")
set(ES_WEB_PAGE_SOURCES "${PROJECT_SOURCE_DIR}/platform/web/page")
set_target_properties(elevator-siege PROPERTIES
  OUTPUT_NAME game
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${ES_WEB_PAGE}")
target_link_options(elevator-siege PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=33554432 -sSTACK_OVERFLOW_CHECK=2
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','UTF8ToString']"
  -lidbfs.js
  "--preload-file=${PROJECT_SOURCE_DIR}/assets@/assets"
  "--preload-file=${ES_WEB_DATA}/fonts@/fonts")
# The data is packed at link time: a changed asset or font links again.
file(GLOB_RECURSE ES_WEB_DATA_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*" "${ES_WEB_DATA}/fonts/*")
set_property(TARGET elevator-siege APPEND PROPERTY LINK_DEPENDS ${ES_WEB_DATA_FILES})
# The page itself, copied beside the game.
foreach(file index.html page.js page.css)
  configure_file("${ES_WEB_PAGE_SOURCES}/${file}" "${ES_WEB_PAGE}/${file}" COPYONLY)
endforeach()
