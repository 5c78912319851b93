# The clipboard bridge from a console session page in the real window, with xclip or the tests'
# own clipboard owner (harness/clipboard_owner.py) as the other party on the X clipboard.
e2e_test(clipboard_read 90 ${e2e_program})
e2e_test(clipboard_write 90 ${e2e_program})
e2e_test(clipboard_access 120 ${e2e_program})
e2e_test(clipboard_gate 90 ${e2e_program})
e2e_test(clipboard_held 90 ${e2e_program})
e2e_test(clipboard_image_formats 180 ${e2e_program})
e2e_test(clipboard_transfers 180 ${e2e_program})
e2e_test(clipboard_big_reads 600 ${e2e_program})
