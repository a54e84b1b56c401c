/* The icon pictures, drawn at build time by tools/icon/make_icon.py into a
   folder that the build puts on the assembler's include path. */
  .macro icon size
  .balign 16
  .globl selvary_icon_\size
selvary_icon_\size:
  .incbin "venrald-selvary-\size\().png"
  .globl selvary_icon_\size\()_end
selvary_icon_\size\()_end:
  .endm

  .section .rodata.selvary_icons, "a", @progbits
  icon 16
  icon 24
  icon 32
  icon 48
  icon 64
  icon 128
  icon 256
  .section .note.GNU-stack, "", @progbits
