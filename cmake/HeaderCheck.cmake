# Every header under src/ and platform/ must compile on its own: one generated unit per header,
# built with the include paths of the library the header belongs to. A header that leans on
# what its includer happened to include first fails the build here, not in a later change.
function(gc_add_header_check)
  set(out ${CMAKE_BINARY_DIR}/header_check)
  set(units "")
  foreach(root src platform)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${root}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} id)
      set(unit ${out}/${id}.cpp)
      set(text "#include \"${CMAKE_SOURCE_DIR}/${header}\"\n")
      if(EXISTS ${unit})
        file(READ ${unit} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${unit} ${text})
      endif()
      list(APPEND units ${unit})
    endforeach()
  endforeach()
  add_library(gc_header_check OBJECT ${units})
  # The core library's usage requirements reach every layer and the generated schema.
  target_link_libraries(gc_header_check PRIVATE gameclient_core)
  target_include_directories(gc_header_check PRIVATE
    ${CMAKE_SOURCE_DIR}/platform/win32/src ${CMAKE_SOURCE_DIR}/platform/zeph/src ${CMAKE_SOURCE_DIR}/platform/kqv/src)
endfunction()
