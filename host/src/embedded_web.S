/* The built web tree as a ZIP, carried inside the executable. */
  .section .rodata
  .global kv_web_zip_start
  .global kv_web_zip_end
  .balign 16
kv_web_zip_start:
  .incbin KV_WEB_ZIP
kv_web_zip_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
