# krel_generate_protos(out_var proto...): runs protoc on each schema at build time and returns
# the generated sources. Outputs mirror the source layout under the build tree, so a schema
# krel_rpc/proto/x.proto is included as "krel_rpc/proto/x.pb.h".
include_guard(GLOBAL)
function(krel_generate_protos out_var)
  set(sources "")
  foreach(proto IN LISTS ARGN)
    get_filename_component(abs ${proto} ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    set(cc ${CMAKE_BINARY_DIR}/${stem}.pb.cc)
    set(h ${CMAKE_BINARY_DIR}/${stem}.pb.h)
    add_custom_command(
      OUTPUT ${cc} ${h}
      COMMAND protobuf::protoc --proto_path=${CMAKE_SOURCE_DIR} --cpp_out=${CMAKE_BINARY_DIR} ${abs}
      DEPENDS ${abs} protobuf::protoc
      COMMENT "Generating ${rel}"
      VERBATIM)
    # Generated code is not ours to warn about.
    set_source_files_properties(${cc} PROPERTIES COMPILE_OPTIONS "-w")
    list(APPEND sources ${cc} ${h})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
