#pragma once

// Stereo-base and lenticular depth-of-field formulas shared by the camera
// array, the depth tool and the calculators. Angles in radians, lengths in inches.
class StereoUtils {
public:
    static double simplifiedStereoBase(double angle, double distance);
    static double stereoBase(double a, double b, double c, double d);
    static double lenticularDepthOfField(double pitch, double resolution, double angleOfView);
};
