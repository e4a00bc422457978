# libgridpress.so sits in the program folder, where the print dialog registers
# and loads it; tests that create the control by its ProgID need it built.
add_dependencies(vx_resources gridpress)
