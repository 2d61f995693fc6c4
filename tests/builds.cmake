# The Windows build reads pictures with the same libraries and sources as the Linux build, and
# rounds as it does, so the two demos must run alike on each of these files: to the same bytes of
# PNG, or to the same refusal.
# Each test runs the Linux demo beside the Windows one, which scripts/test windows builds first.
set(KELVARN_LINUX_DEMO ${PROJECT_SOURCE_DIR}/build/release/kelvarn-demo CACHE FILEPATH
  "The Linux build's kelvarn-demo, which the Windows build's demo is held to")

# Runs both demos on tests/host/pictures/FILE, with the options that follow OUTCOME, which both
# must read or both refuse, as OUTCOME says.
function(kelvarn_add_same_reading name file outcome)
  add_test(NAME Builds.${name} COMMAND ${CMAKE_COMMAND}
    -DLINUX_DEMO=${KELVARN_LINUX_DEMO}
    "-DWINDOWS_DEMO=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:kelvarn-demo>"
    -DPICTURE=${CMAKE_CURRENT_SOURCE_DIR}/host/pictures/${file} -DOUTCOME=${outcome}
    "-DOPTIONS=${ARGN}"
    -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/builds/${name}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/host/expect_same_reading.cmake)
endfunction()

# host/pictures/make_pictures.py makes every file. The JPEG files are of a plasma of 64 x 48
# pixels, by cjpeg at its default quality with the options given, but for the CMYK one, which is
# ImageMagick's convert -colorspace CMYK.
kelvarn_add_same_reading(Jpeg420 jpeg-420.jpg read)  # no options
# Its last three columns are saturated blue, which an upsampler that takes the wrong neighbour in
# the second-last column reads far off.
kelvarn_add_same_reading(Jpeg422WithBar jpeg-422-bar.jpg read)  # -sample 2x1
kelvarn_add_same_reading(Jpeg440 jpeg-440.jpg read)  # -sample 1x2
# -grayscale -progressive
kelvarn_add_same_reading(GreyProgressiveJpeg jpeg-grey-progressive.jpg read)
kelvarn_add_same_reading(ArithmeticJpeg jpeg-arithmetic.jpg read)  # -arithmetic
kelvarn_add_same_reading(JpegWithRestarts jpeg-restarts.jpg read)  # -restart 1
kelvarn_add_same_reading(RgbJpeg jpeg-rgb.jpg read)  # -rgb
kelvarn_add_same_reading(CmykJpeg jpeg-cmyk.jpg read)
# Jpeg420 damaged: cut halfway through its scan data and closed with an end-of-image marker; with a
# TEM marker (FF 01, no length) before its frame header; with a DAC segment there, though it is
# Huffman-coded.
kelvarn_add_same_reading(JpegCutAndClosed jpeg-cut-and-closed.jpg refused)
kelvarn_add_same_reading(JpegWithTem jpeg-tem.jpg read)
kelvarn_add_same_reading(HuffmanJpegWithDac jpeg-dac.jpg read)

# The PNG files are of a plasma of 32 x 24 pixels, their rows filtered by each of the five filter
# types in turn. Grey is one channel of the colours; alpha is a wave of its own.
foreach(depth 8 16)
  kelvarn_add_same_reading(Grey${depth}Png png-grey-${depth}.png read)
  kelvarn_add_same_reading(Rgb${depth}Png png-rgb-${depth}.png read)
  kelvarn_add_same_reading(GreyAlpha${depth}Png png-grey-alpha-${depth}.png read)
  kelvarn_add_same_reading(Rgba${depth}Png png-rgba-${depth}.png read)
endforeach()
# 64 colours, the first six partly transparent under tRNS.
kelvarn_add_same_reading(Palette8Png png-palette-8.png read)
# Rgba16Png's picture, interlaced in Adam7's seven passes.
kelvarn_add_same_reading(InterlacedPng png-rgba-16-adam7.png read)
# Noise of 48 x 24 pixels, one of whose coefficients, over its step, is the largest float below one
# half in layout 3 at quantiser scale 204: it must round to 0 in both builds.
kelvarn_add_same_reading(RoundingTiePng png-rounding-tie.png read --layout 3 --quant 204)
# RGB at 8 bits, stored uncompressed, one byte of its samples changed under an IDAT CRC made anew:
# the stream inflates, and only its Adler-32 checksum is wrong.
kelvarn_add_same_reading(PngChangedUnderMatchingCrc png-changed-under-crc.png refused)
