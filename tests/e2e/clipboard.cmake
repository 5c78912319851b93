# The clipboard bridge from a console session page in the real window, with xclip as the other
# party on the X clipboard.
e2e_test(clipboard_read 90 ${e2e_program})
e2e_test(clipboard_write 90 ${e2e_program})
e2e_test(clipboard_access 120 ${e2e_program})
e2e_test(clipboard_gate 90 ${e2e_program})
e2e_test(clipboard_held 90 ${e2e_program})
