# The Windows library carries a data resource of a fixed name and size. Nothing reads it.

function(kelvarn_add_data_pack target)
  set(pack ${CMAKE_CURRENT_BINARY_DIR}/data_pack.bin)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/data_pack.rc)
  add_custom_command(OUTPUT ${pack} COMMAND truncate --size=298484 ${pack} VERBATIM)
  file(CONFIGURE OUTPUT ${script} CONTENT "EMBEDDEDDATAPACK CUSTOMDATA \"${pack}\"\n")
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${pack})
  target_sources(${target} PRIVATE ${script})
endfunction()
