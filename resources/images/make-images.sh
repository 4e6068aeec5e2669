#!/bin/sh
# Draws the toolbar and menu pictures (and the application icon) once; the PNGs are
# committed, so the build never needs ImageMagick. Each picture is drawn at 128 x 128 and
# scaled down, which keeps the small sizes smooth.
#   0 gears  1 house  2 briefcase  3 two persons  4 sheet with coloured blocks
#   5 tray with a green down arrow  6 keys  7 coloured shapes  8 power button
set -e
cd "$(dirname "$0")"
big() { convert -size 128x128 xc:none "$@"; }

big -fill '#7a7f87' -stroke '#3c4048' -strokewidth 4 \
    -draw 'circle 50,56 50,20' -draw 'circle 94,92 94,70' \
    -fill '#7a7f87' -stroke '#3c4048' -strokewidth 10 \
    -draw 'line 50,10 50,102' -draw 'line 4,56 96,56' -draw 'line 18,24 82,88' -draw 'line 18,88 82,24' \
    -draw 'line 94,62 94,122' -draw 'line 64,92 124,92' \
    -fill '#7a7f87' -stroke '#3c4048' -strokewidth 4 \
    -draw 'circle 50,56 50,24' -draw 'circle 94,92 94,74' \
    -fill '#e8e8e8' -draw 'circle 50,56 50,44' -draw 'circle 94,92 94,84' big-0.png

big -fill '#c0392b' -stroke '#7b241c' -strokewidth 4 -draw 'polygon 64,10 122,62 6,62' \
    -fill '#f5deb3' -stroke '#8a6d3b' -draw 'rectangle 20,60 108,118' \
    -fill '#6d4c2f' -draw 'rectangle 54,78 76,118' \
    -fill '#87ceeb' -draw 'rectangle 28,72 46,90' -draw 'rectangle 84,72 102,90' big-1.png

big -fill '#8b5a2b' -stroke '#4a2f14' -strokewidth 4 -draw 'roundrectangle 8,36 120,112 10,10' \
    -fill none -strokewidth 8 -draw 'roundrectangle 44,16 84,40 6,6' \
    -fill '#d4a017' -stroke '#4a2f14' -strokewidth 3 -draw 'rectangle 56,62 72,78' \
    -stroke '#4a2f14' -strokewidth 3 -draw 'line 8,70 56,70' -draw 'line 72,70 120,70' big-2.png

big -fill '#2e86c1' -stroke '#1b4f72' -strokewidth 3 \
    -draw 'circle 40,40 40,20' -draw 'ellipse 40,104 30,34 180,360' \
    -fill '#27ae60' -stroke '#145a32' \
    -draw 'circle 88,48 88,28' -draw 'ellipse 88,112 30,34 180,360' big-3.png

big -fill white -stroke '#555555' -strokewidth 4 -draw 'rectangle 16,8 112,120' \
    -stroke none -fill '#e74c3c' -draw 'rectangle 28,22 60,52' \
    -fill '#3498db' -draw 'rectangle 68,22 100,52' \
    -fill '#f1c40f' -draw 'rectangle 28,62 60,92' \
    -fill '#2ecc71' -draw 'rectangle 68,62 100,92' \
    -fill '#95a5a6' -draw 'rectangle 28,100 100,108' big-4.png

big -fill '#bdc3c7' -stroke '#566573' -strokewidth 4 \
    -draw 'polygon 6,84 30,84 40,100 88,100 98,84 122,84 122,122 6,122' \
    -fill '#27ae60' -stroke '#145a32' -strokewidth 3 \
    -draw 'polygon 50,6 78,6 78,46 98,46 64,84 30,46 50,46' big-5.png

big -fill '#f1c40f' -stroke '#7d6608' -strokewidth 4 \
    -draw 'circle 36,36 36,12' -draw 'line 52,52 112,112' -draw 'line 96,96 108,84' -draw 'line 82,82 92,72' \
    -fill '#bdc3c7' -stroke '#566573' \
    -draw 'circle 92,36 92,14' -draw 'line 78,52 24,112' -draw 'line 36,98 24,88' \
    -fill none -stroke '#7d6608' -draw 'circle 36,36 36,26' big-6.png

big -stroke '#333333' -strokewidth 3 \
    -fill '#e74c3c' -draw 'circle 38,40 38,10' \
    -fill '#3498db' -draw 'rectangle 70,12 120,62' \
    -fill '#f1c40f' -draw 'polygon 36,72 66,122 6,122' \
    -fill '#9b59b6' -draw 'polygon 96,70 122,96 96,122 70,96' big-7.png

big -fill '#27ae60' -stroke '#145a32' -strokewidth 4 -draw 'circle 64,64 64,6' \
    -fill none -stroke white -strokewidth 12 -draw 'arc 32,32 96,96 -50,230' \
    -draw 'line 64,22 64,66' big-8.png

# Each size also at twice its pixels (name@2x.png), which Qt draws on a screen scaled by 1.5 or 2.
for i in 0 1 2 3 4 5 6 7 8; do
    convert big-$i.png -resize 16x16 16-$i.png
    convert big-$i.png -resize 32x32 16-$i@2x.png
    if [ "$i" -lt 8 ]; then
        convert big-$i.png -resize 32x32 32-$i.png
        convert big-$i.png -resize 64x64 32-$i@2x.png
    fi
done

# Application icon: the sheet with blocks over a green ground.
convert -size 128x128 xc:none -fill '#1e8449' -draw 'roundrectangle 0,0 127,127 20,20' \
    \( big-4.png -resize 96x96 \) -gravity center -composite ../icons/kestrava.png
rm -f big-*.png
