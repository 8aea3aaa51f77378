-- The particle benchmark's emitter in LOVE: 100,000 live particles over the
-- 640 x 480 window less a 64-pixel border, each living 100 steps of 1/60 s,
-- moving 0.2 to 0.6 pixels a step in any direction, shrinking to half,
-- fading from white to orange and out, drawn as 8 x 8 textured squares. Runs the warm-up, then FRAMES frames of update,
-- draw and present, and prints the mean milliseconds a frame.
--   love bench/love_particles [frames]
local FRAMES = 200
local LIFE = 100
local LIVE = 100000

function love.run()
  local frames = tonumber(arg[2] or "") or FRAMES
  local data = love.image.newImageData(8, 8)
  data:mapPixel(function() return 1, 1, 1, 1 end)
  local image = love.graphics.newImage(data)
  local ps = love.graphics.newParticleSystem(image, LIVE)
  local dt = 1 / 60
  ps:setParticleLifetime(LIFE * dt, LIFE * dt)
  ps:setEmissionRate(LIVE / (LIFE * dt))
  ps:setEmissionArea("uniform", 256, 176, 0, false)
  ps:setPosition(320, 240)
  ps:setSpeed(12, 36)
  ps:setDirection(0)
  ps:setSpread(2 * math.pi)
  ps:setSizes(1, 0.5)
  ps:setColors(1, 1, 1, 1, 1, 0.5, 0, 0)
  ps:start()
  for _ = 1, LIFE + 1 do ps:update(dt) end
  local live = ps:getCount()
  love.graphics.setBlendMode("alpha")
  local t0 = love.timer.getTime()
  for _ = 1, frames do
    love.event.pump()
    ps:update(dt)
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.draw(ps)
    love.graphics.present()
  end
  love.graphics.flushBatch()
  local t1 = love.timer.getTime()
  io.write(string.format("live %d\nms_per_frame %.4f\n", live, (t1 - t0) * 1000 / frames))
  io.flush()
  return function() return 0 end
end
