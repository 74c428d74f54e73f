#!/usr/bin/perl
# Writes a 32 x 32, 32-bit icon of the game: a rounded square in a colour with a light diagonal
# band, so the program, the editor imitation and the tray icon can be told apart by colour.
#   make_icon.pl OUTPUT.ico RRGGBB
use strict;
use warnings;

my ($out, $colour) = @ARGV;
die "usage: make_icon.pl OUTPUT.ico RRGGBB\n" unless defined $colour && $colour =~ /^[0-9a-fA-F]{6}$/;
my ($r, $g, $b) = map { hex } ($colour =~ /(..)(..)(..)/);
my $n = 32;
my $pixels = '';
for my $row (0 .. $n - 1) {
    my $y = $n - 1 - $row;    # bitmaps run bottom-up
    for my $x (0 .. $n - 1) {
        my $dx = $x < 4 ? 4 - $x : ($x > $n - 5 ? $x - ($n - 5) : 0);
        my $dy = $y < 4 ? 4 - $y : ($y > $n - 5 ? $y - ($n - 5) : 0);
        my $inside = $dx * $dx + $dy * $dy <= 16;
        my $band = abs(($x - $y)) < 4;
        my @c = $band ? (255, 255, 255) : ($b, $g, $r);
        $pixels .= pack('C4', @c, $inside ? 255 : 0);
    }
}
my $mask = "\0" x ($n * 4);
my $header = pack('V l l v v V V l l V V', 40, $n, 2 * $n, 1, 32, 0, length($pixels) + length($mask), 0, 0, 0, 0);
my $image = $header . $pixels . $mask;
my $dir = pack('v v v', 0, 1, 1) . pack('C C C C v v V V', $n, $n, 0, 0, 1, 32, length($image), 22);
open(my $fh, '>:raw', $out) or die "make_icon.pl: cannot write $out: $!\n";
print $fh $dir, $image;
close($fh);
