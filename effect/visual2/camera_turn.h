// The turn that lays a picture in the plane facing the camera: the rotation carrying the up axis
// onto the camera's view direction (about up x view, by the arcsine of that axis's length, or pi
// minus it when the view points downward). A view along the up axis turns nothing: the plane
// then lies flat. Read from the effect draw context at the call. Game thread only.
#pragma once

// The rotation as a row-major 3 x 3 block (rows x, y, z).
void CameraFacingTurn(float turn[9]);
// p turned by that block (row vector times the block).
void TurnBy(float out[3], const float turn[9], const float p[3]);
